#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace Frame {

// What an update handler may say about one command id: whether its controls are enabled,
// checked, show a radio mark, and (optionally) a new label.
class CommandUpdate
{
public:
    explicit CommandUpdate(int id, bool enabled = true, bool checked = false, bool radio = false)
        : m_id(id), m_enabled(enabled), m_checked(checked), m_radio(radio)
    {
    }

    int id() const { return m_id; }

    void enable(bool on = true)
    {
        m_enabled = on;
        m_enableChanged = true;
    }
    void setCheck(bool on = true) { m_checked = on; }
    // The radio mark: the item shows as one of a group, marked when `on`.
    void setRadio(bool on = true)
    {
        m_radio = true;
        m_checked = on;
    }
    void setText(const QString& text) { m_text = text; m_hasText = true; }

    bool isEnabled() const { return m_enabled; }
    bool isChecked() const { return m_checked; }
    // Whether the item shows as a radio item (setRadio was called, now or before).
    bool isRadio() const { return m_radio; }
    // Whether a handler said anything about the enabled state.
    bool enableChanged() const { return m_enableChanged; }
    bool hasText() const { return m_hasText; }
    const QString& text() const { return m_text; }

private:
    int m_id;
    bool m_enabled = true;
    bool m_checked = false;
    bool m_radio = false;
    bool m_enableChanged = false;
    bool m_hasText = false;
    QString m_text;
};

// Something a command id can be routed to: a view, a document, a frame or the application.
// Each keeps its own table of command and update handlers; routing asks the targets of
// the chain in turn and stops at the first that has a handler for the id.
class CommandTarget
{
public:
    using Handler = std::function<void()>;
    using RangeHandler = std::function<void(int id)>;
    using UpdateHandler = std::function<void(CommandUpdate&)>;

    CommandTarget() = default;
    CommandTarget(const CommandTarget&) = delete;
    CommandTarget& operator=(const CommandTarget&) = delete;
    virtual ~CommandTarget() = default;

    void onCommand(int id, Handler handler);
    void onCommandRange(int first, int last, RangeHandler handler);
    void onUpdate(int id, UpdateHandler handler);
    void onUpdateRange(int first, int last, UpdateHandler handler);

    // Runs the handler of id when this target has one; false when it has none.
    virtual bool handleCommand(int id);
    // Runs the update handler of id when this target has one; false when it has none.
    virtual bool handleUpdate(CommandUpdate& update);
    bool hasCommandHandler(int id) const;

private:
    struct CommandEntry
    {
        int first;
        int last;
        RangeHandler handler;
    };
    struct UpdateEntry
    {
        int first;
        int last;
        UpdateHandler handler;
    };
    std::vector<CommandEntry> m_commands;
    std::vector<UpdateEntry> m_updates;
};

} // namespace Frame
