#pragma once

// Makers of the library's styled classes, by class name without its namespace
// ("ZButton"). The style contract test builds one instance of every class a
// selector names; add a row to StudioFactories.cpp with every new styled class.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace StudioTest {

using WidgetMaker = std::function<std::unique_ptr<QWidget>()>;

struct StudioFactory
{
    QString className;
    WidgetMaker make;
};

const std::vector<StudioFactory>& studioFactories();

// A new instance of the class, or null when the table has no row for it.
std::unique_ptr<QWidget> makeStudioWidget(const QString& className);

} // namespace StudioTest
