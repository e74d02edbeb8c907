#pragma once

// The screenshot gallery: each page builds widgets with sample content and saves
// pictures of them. A page is a function registered under a name:
//
//     TRV_GALLERY_PAGE(zButton)
//     {
//         Brevik::Pav::TRVStudio::ZButton button(QStringLiteral("确定"));
//         session.save(&button);                  // zButton.png
//         session.saveHover(&button, "hover");    // zButton_hover.png
//     }
//
// Pages run one after another in name order with the library's style sheet applied;
// everything a page makes should be gone when it returns.

#include <QString>

class QWidget;

namespace Gallery {

class Session
{
public:
    virtual ~Session() = default;

    // A shown top-level window of 960 x 640 standing in for the main window, so that
    // dialogs and popups have a parent to be placed over.
    virtual QWidget* parentWindow() = 0;

    // Shows the widget when it is not visible yet, lets it lay out and paint, and
    // saves its grab() as <page>.png, or <page>_<shot>.png when shot is given.
    virtual void save(QWidget* widget, const QString& shot = QString()) = 0;

    // The same with the pointer moved over the widget, so that it shows its hover look.
    virtual void saveHover(QWidget* widget, const QString& shot) = 0;

    // The whole screen as <page>_<shot>.png: where windows were placed.
    virtual void saveScreen(const QString& shot) = 0;

    // Runs pending events (layouts, polish, posted deletes).
    virtual void settle() = 0;
};

using PageFunction = void (*)(Session&);

// Adds a page; called by TRV_GALLERY_PAGE before main runs.
bool registerPage(const char* name, PageFunction page);

} // namespace Gallery

#define TRV_GALLERY_PAGE(name)                                                                                         \
    static void trvGalleryPage_##name(Gallery::Session& session);                                                      \
    [[maybe_unused]] static const bool trvGalleryPageRegistered_##name = Gallery::registerPage(#name, &trvGalleryPage_##name);          \
    static void trvGalleryPage_##name([[maybe_unused]] Gallery::Session& session)
