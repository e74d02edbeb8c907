// Draws the pictures of the program's table. Usage: trv_desktop_imagegen <table> <output folder>

#include "DesktopPictures.h"
#include "ImageTable.h"

int main(int argc, char* argv[])
{
    ImageTablePainters own;
    own.paint = paintDesktopPicture;
    return runImageTable(argc, argv, own);
}
