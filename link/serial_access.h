// Why a COM port that has a device cannot be used: the user may not open the
// device (its group, usually dialout, is not one of the user's), or another
// program holds it. The link menu and `klvctl scan` show these notes in place
// of an entry that would otherwise silently be missing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "link/com_port_map.h"
#include "ports/translator.h"

namespace klv {

struct TSerialAccessNote {
    enum class TBlock { NoPermission, InUse };
    int ComNumber = 0;
    std::string Device; // "/dev/ttyUSB0"
    TBlock Block = TBlock::NoPermission;
    // NoPermission: the device's group and the user who may not open it.
    std::string Group; // empty when the device's group gives no access either
    std::string User;
    // The user is listed in the group, but this login session started
    // before that: logging in again is all it takes.
    bool GroupNotYetActive = false;
    // InUse: the program holding the device ("minicom (pid 4711)"); empty
    // when it cannot be found (another user's process).
    std::string Holder;
};

// Examines one COM entry's device; nullopt when it opens and is free, or
// does not exist at all.
std::optional<TSerialAccessNote> ExamineSerialAccess(int comNumber, const std::string& device);

// The notes of every entry of `map` except `ownDevice` (the port this
// program holds itself).
std::vector<TSerialAccessNote> SerialAccessNotes(const ComPortMap& map,
                                                 const std::string& ownDevice = {});

// The processes under `procDir` (normally /proc) that have `device` open, as
// "name (pid N)", separated by ", "; empty when none is found.
std::string FindDeviceHolder(const std::string& device, const std::string& procDir = "/proc");

// One line for the user in the language of `tr`: the COM number, the
// device, what blocks it and the command that fixes it.
std::string SerialAccessText(const TSerialAccessNote& note, const ITranslator& tr);

} // namespace klv
