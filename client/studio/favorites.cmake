# The favourites page: its views, the page and its manager (relative to client/studio).
target_sources(TRVStudio PRIVATE
    Widgets/ZFavoriteViews.h Widgets/ZFavoriteViews.cpp
    Favorite/AFavoriteExplorer.h Favorite/AFavoriteExplorer.cpp
    Favorite/AFavoriteExplorerManager.h Favorite/AFavoriteExplorerManager.cpp
)
