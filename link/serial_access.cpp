/*
 * Explains why a COM port whose device exists cannot be used. ExamineSerialAccess opens the device
 * itself. A permission error becomes a NoPermission note, which NoPermissionNote fills from the
 * device's mode bits and the user and group databases. A busy device, or one another process holds
 * under an exclusive flock, becomes an InUse note naming the holders that FindDeviceHolder finds
 * through the fd links under the proc directory. SerialAccessNotes runs this over a port map, and
 * SerialAccessText turns one note into a translated line through Fill.
 */
#include "link/serial_access.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace klv {

namespace {

namespace fs = std::filesystem;

// A uid with no passwd entry is shown as its decimal number, so the user name is never empty.
std::string UserName(uid_t uid) {
    if (const passwd* pw = ::getpwuid(uid))
        return pw->pw_name;
    return std::to_string(uid);
}

// Whether the group database lists `user` as a member of `gid` (or it is
// the user's primary group).
bool ListedInGroup(const std::string& user, gid_t gid) {
    // The primary group in passwd counts as membership; supplementary members come only from the
    // group's gr_mem list.
    if (const passwd* pw = ::getpwnam(user.c_str()); pw && pw->pw_gid == gid)
        return true;
    const group* gr = ::getgrgid(gid);
    if (!gr)
        return false;
    // gr_mem is a null-terminated array; the test of m itself also covers a group entry without a
    // member list.
    for (char** m = gr->gr_mem; m && *m; ++m)
        if (user == *m)
            return true;
    return false;
}

TSerialAccessNote NoPermissionNote(int comNumber, const std::string& device) {
    TSerialAccessNote note;
    note.ComNumber = comNumber;
    note.Device = device;
    note.Block = TSerialAccessNote::TBlock::NoPermission;
    // The effective uid is the one open() checks, so it names the user who was refused.
    note.User = UserName(::geteuid());
    struct stat st {};
    // A group that may read and write the device is the way in; a device
    // only its owner may open has none.
    if (::stat(device.c_str(), &st) == 0 && (st.st_mode & S_IRGRP) && (st.st_mode & S_IWGRP)) {
        if (const group* gr = ::getgrgid(st.st_gid))
            note.Group = gr->gr_name;
        else
            note.Group = std::to_string(st.st_gid);
        // The user is listed in the group, yet open() still failed: this process's group list
        // predates the membership.
        note.GroupNotYetActive = ListedInGroup(note.User, st.st_gid);
    }
    return note;
}

} // namespace

std::optional<TSerialAccessNote> ExamineSerialAccess(int comNumber, const std::string& device) {
    // O_NONBLOCK keeps open() from waiting on modem lines, and O_NOCTTY keeps the port from
    // becoming the controlling terminal; both matter because this only probes the device.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // errno is copied at once, because building the note makes further library calls.
        const int err = errno;
        if (err == EACCES || err == EPERM)
            return NoPermissionNote(comNumber, device);
        if (err == EBUSY) // held with TIOCEXCL
            return TSerialAccessNote{comNumber, device, TSerialAccessNote::TBlock::InUse, {},
                                     {},        false,  FindDeviceHolder(device)};
        // Any other error, such as a missing device, gives no note at all.
        return std::nullopt;
    }
    // Only EWOULDBLOCK means another process holds an exclusive flock; any other flock failure
    // counts as free. A lock this call gains is dropped by the close that follows.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    if (!locked)
        return std::nullopt;
    return TSerialAccessNote{comNumber, device, TSerialAccessNote::TBlock::InUse, {},
                             {},        false,  FindDeviceHolder(device)};
}

std::vector<TSerialAccessNote> SerialAccessNotes(const ComPortMap& map,
                                                 const std::string& ownDevice) {
    std::vector<TSerialAccessNote> notes;
    for (const auto& [n, device] : map.Entries()) {
        // The port this program holds itself would show up as in use by this very process.
        if (device == ownDevice)
            continue;
        if (auto note = ExamineSerialAccess(n, device))
            notes.push_back(std::move(*note));
    }
    return notes;
}

std::string FindDeviceHolder(const std::string& device, const std::string& procDir) {
    std::error_code ec;
    // Canonicalising makes the device path comparable with the fd links, which point at the real
    // path; a device that cannot be resolved has no holder.
    const fs::path target = fs::canonical(device, ec);
    if (ec)
        return {};
    std::string holders;
    // If procDir cannot be read, ec is set, the loop runs zero times and the result is empty.
    for (const auto& proc : fs::directory_iterator(procDir, ec)) {
        const std::string pid = proc.path().filename().string();
        // Only all-digit entries are processes; names such as "self" are skipped.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code fdEc; // another user's process cannot be looked into
        for (const auto& fd : fs::directory_iterator(proc.path() / "fd", fdEc)) {
            std::error_code linkEc;
            // A link that cannot be read is skipped like one that points elsewhere.
            if (fs::read_symlink(fd.path(), linkEc) != target || linkEc)
                continue;
            std::string name;
            std::ifstream comm(proc.path() / "comm");
            // The first line of comm is the process name; an unreadable comm leaves the name
            // empty, and it is shown as "?".
            std::getline(comm, name);
            if (!holders.empty())
                holders += ", ";
            holders += (name.empty() ? std::string("?") : name) + " (pid " + pid + ")";
            // One match is enough for a process, so a process holding the device on several fds is
            // listed once, as in "a (pid 12), b (pid 40)".
            break;
        }
    }
    return holders;
}

namespace {

// The text with %1, %2, ... replaced by args in one pass, so that a
// placeholder inside an argument (a device name) stays as it is.
std::string Fill(const std::string& text, const std::vector<std::string>& args) {
    // Example: "%1 wird von %2 benutzt" with {"COM3 (/dev/ttyS2)", "x (pid 9)"} gives "COM3
    // (/dev/ttyS2) wird von x (pid 9) benutzt". Only %1 to %9 are replaced; a placeholder with no
    // matching argument, or a lone "%" at the end, is copied as it stands.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // For a character below '1' this wraps to a huge value, but it is only used once the range
        // test has passed.
        const auto n = static_cast<std::size_t>(next - '1');
        if (text[i] == '%' && next >= '1' && next <= '9' && n < args.size()) {
            out += args[n];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

std::string SerialAccessText(const TSerialAccessNote& note, const ITranslator& tr) {
    // Example: ComNumber 3 and Device "/dev/ttyUSB0" give "COM3 (/dev/ttyUSB0)".
    const std::string port = "COM" + std::to_string(note.ComNumber) + " (" + note.Device + ")";
    if (note.Block == TSerialAccessNote::TBlock::InUse)
        return note.Holder.empty()
                   ? Fill(tr.Translate("%1 wird von einem anderen Programm benutzt"), {port})
                   : Fill(tr.Translate("%1 wird von %2 benutzt"), {port, note.Holder});
    // NoPermission from here on; an empty Group means NoPermissionNote found no group that may
    // read and write.
    if (note.Group.empty())
        return Fill(tr.Translate("%1: der Benutzer %2 darf es nicht oeffnen, und keine Gruppe "
                                 "gibt Zugriff; bitte den Administrator fragen"),
                    {port, note.User});
    if (note.GroupNotYetActive)
        return Fill(tr.Translate("%1: der Benutzer %2 ist erst seit Beginn dieser Sitzung in der "
                                 "Gruppe %3; ab- und wieder anmelden"),
                    {port, note.User, note.Group});
    // The fourth argument is the command that would add the user to the group, e.g. group "g" and
    // user "u" give "sudo usermod -aG g u".
    return Fill(tr.Translate("%1: der Benutzer %2 darf es nicht oeffnen (nicht in der Gruppe %3); "
                             "Abhilfe: %4, danach ab- und wieder anmelden"),
                {port, note.User, note.Group, "sudo usermod -aG " + note.Group + " " + note.User});
}

} // namespace klv
