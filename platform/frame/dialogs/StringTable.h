#pragma once

#include <QString>

namespace Frame {

// The program's string resources by id.
namespace StringTable {

enum : int {
    OleInitFailed = 100,
    DocumentTemplate = 130,
    WindowList = 131,
    MarkupPaneCaption = 158,
    ExplorerMenu = 305,
    EditMenu = 306,
    SelectGridPrompt = 32798,
    ApplicationName = 57344,
};

// The text of a string id; empty for an id the table does not hold.
QString text(int id);
bool contains(int id);

} // namespace StringTable

} // namespace Frame
