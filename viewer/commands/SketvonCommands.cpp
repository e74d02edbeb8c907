#include "SketvonCommands.h"

#include "OdError.h"

#include <QByteArray>

#include <climits>

namespace {

class SketvonCommand : public OdEdCommand {
public:
    explicit SketvonCommand(const OdChar* name) : m_name(name) {}
    const OdString groupName() const override { return OdString(Sketvon::kCommandGroup); }
    const OdString globalName() const override { return m_name; }
    void execute(OdEdCommandContext*) override {}

private:
    OdString m_name;
};

#define SKETVON_COMMAND(Name)                                                                                          \
    class Name##Command : public SketvonCommand {                                                                      \
    public:                                                                                                            \
        Name##Command() : SketvonCommand(OD_T(#Name)) {}                                                               \
    };                                                                                                                 \
    OdStaticRxObject<Name##Command> g_##Name;

SKETVON_COMMAND(SelectObject)
SKETVON_COMMAND(UnselectObject)
SKETVON_COMMAND(InsertPoint)
SKETVON_COMMAND(AddSectionBoundary)
SKETVON_COMMAND(AddSectionBase)
SKETVON_COMMAND(AddStretch)
SKETVON_COMMAND(MeasurePP)
SKETVON_COMMAND(ZoomWin)
SKETVON_COMMAND(MoveStretch)
SKETVON_COMMAND(AddSectionCalEdge)
SKETVON_COMMAND(CircleTag)
SKETVON_COMMAND(RectTag)
SKETVON_COMMAND(RectCloudTag)
SKETVON_COMMAND(TextTag)
SKETVON_COMMAND(EllipseCloudTag)
SKETVON_COMMAND(ArrowTag)
SKETVON_COMMAND(CrossTag)

#undef SKETVON_COMMAND

} // namespace

namespace Sketvon {

const std::vector<OdEdCommand*>& commandsInRegistrationOrder()
{
    static const std::vector<OdEdCommand*> commands{
        &g_SelectObject, &g_UnselectObject, &g_InsertPoint, &g_AddSectionBoundary, &g_AddSectionBase,
        &g_AddStretch,   &g_MeasurePP,      &g_MoveStretch, &g_CircleTag,          &g_AddSectionCalEdge,
        &g_ZoomWin,      &g_RectTag,        &g_RectCloudTag, &g_TextTag,           &g_EllipseCloudTag,
        &g_ArrowTag,     &g_CrossTag};
    return commands;
}

} // namespace Sketvon

OdString Base64Encode(const unsigned char* bytes, std::size_t length)
{
    if (!bytes || length == 0)
        return OdString();
    // Qt's byte arrays count in int; the encoded text is a third longer.
    if (length > static_cast<std::size_t>(INT_MAX / 4 * 3))
        throw OdError(eOutOfRange);
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), static_cast<int>(length));
    return OdString(QString::fromLatin1(data.toBase64()));
}
