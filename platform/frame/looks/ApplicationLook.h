#pragma once

#include <QObject>
#include <QPalette>
#include <QString>

namespace Frame {

class CommandTarget;
class Profile;

// The program's application looks, command ids 205..219: the chosen id is kept in the
// profile value "ApplicationLook" and shown as a Qt style with a palette of its own.
class ApplicationLook : public QObject
{
    Q_OBJECT
public:
    enum : int {
        First = 205,
        Last = 219,
        Default = 210,
        Office2007Blue = 215,
        Office2007Black = 216,
        Office2007Silver = 217,
        Office2007Aqua = 218,
    };

    static bool isLook(int id) { return id >= First && id <= Last; }
    // The menu item's text; empty for ids without an item (211..214) and other ids.
    static QString menuText(int id);

    // What a look is made of. 211..214 take the Office 2007 style chosen last (blue at
    // first), any other id the default look.
    static QString styleName(int id);
    static QPalette palette(int id);

    // Reads the kept look from the profile (default 210); nothing is applied yet.
    explicit ApplicationLook(Profile& profile, QObject* parent = nullptr);

    int current() const { return m_current; }

    // Switches to look id: wait cursor, style and palette, repaint of every window, and
    // the id kept in the profile. Ids outside 205..219 are ignored.
    void apply(int id);
    // Applies the current look (at the frame's creation).
    void applyCurrent() { apply(m_current); }

    // The command and update handlers of 205..219 on target: the command switches the look,
    // the update puts the radio mark on the current one.
    void attach(CommandTarget& target);

signals:
    void changed(int id);

private:
    Profile& m_profile;
    int m_current;
};

} // namespace Frame
