#pragma once

// A drawing as another program writes it: its dimension style names the text
// style where the style's handle belongs and leaves its leader arrow empty.
// Model space holds one line.

#include <QByteArray>

inline QByteArray foreignDrawing()
{
    return QByteArray("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$HANDSEED\n  5\n400\n"
                      "  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nDIMSTYLE\n  5\nA\n 70\n1\n"
                      "  0\nDIMSTYLE\n105\n27\n100\nAcDbSymbolTableRecord\n100\nAcDbDimStyleTableRecord\n"
                      "  2\nStandard\n 70\n0\n289\n3\n340\nStandard\n341\n\n  0\nENDTAB\n  0\nENDSEC\n"
                      "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n100\n100\nAcDbEntity\n  8\n0\n"
                      "100\nAcDbLine\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n10.0\n 21\n5.0\n 31\n0.0\n"
                      "  0\nENDSEC\n  0\nEOF\n");
}
