// Draws the pictures of the library's table. Usage: trv_studio_imagegen <table> <output folder>

#include "FileIconSheet.h"
#include "ImageTable.h"

namespace {

QImage studioWhole(const QString& picture)
{
    return picture == QLatin1String("file-icons") ? drawFileIconSheet() : QImage();
}

} // namespace

int main(int argc, char* argv[])
{
    ImageTablePainters own;
    own.whole = studioWhole;
    return runImageTable(argc, argv, own);
}
