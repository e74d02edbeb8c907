#pragma once

// The commands of group "Sketvon": static command objects that the application adds
// to the runtime's command stack at its start and removes at its end. Until their own
// code arrives each ends at once.

#include "OdEdCommand.h"

#include <vector>

namespace Sketvon {

constexpr const OdChar* kCommandGroup = OD_T("Sketvon");

// The seventeen command objects, in the order the application adds and removes them.
const std::vector<OdEdCommand*>& commandsInRegistrationOrder();

} // namespace Sketvon

// Base64 with "=" fill, as the new-markup request sends a screenshot.
OdString Base64Encode(const unsigned char* bytes, std::size_t length);
