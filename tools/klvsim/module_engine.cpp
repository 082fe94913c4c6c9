/*
 * Implements one simulated module's protocol state machine. feedSerial assembles CR-ended lines
 * from a byte stream, and feedMac and feedIp split datagrams into commands. All three pass each
 * unit to handleUnit, which dispatches by phase to the boot-loader line check or the command
 * handlers. Replies collect as Out entries and go through frame, where the ReplyShaper may drop,
 * cut or wrap them and the link's CR or MAC prefix is added. Every received serial byte is also
 * kept in m_unrecorded and handed to the sink in records, and phase() ends a restart only when a
 * caller passes a late enough nowMs.
 */
#include "tools/klvsim/module_engine.h"

#include "tools/klvsim/intel_hex.h"

#include <cstdio>

namespace klvsim {

namespace {

// Longer than any command and than the longest Intel HEX record (255 data
// bytes); a line beyond it is dropped whole instead of growing without bound.
constexpr std::size_t kMaxSerialLine = 600;
// Received serial bytes waiting for their record: a line and the LFs in it.
constexpr std::size_t kMaxUnrecorded = 4 * kMaxSerialLine;

// The number of leading datagram bytes that feedMac compares with this module's MacPrefix.
constexpr std::size_t kMacPrefixLength = 18;
constexpr char kDiscoveryLead = 'M';
constexpr char kDiscoveryTail[] = "OK";

// z, the channel digit, then two characters per record byte.
constexpr std::size_t kChannelCommandLength = 2 + 2 * klv::kChannelRecSize; // z, digit, 16
// c, the DHCP digit, then 16 three-digit decimal fields: 2 + 48 = 50 characters.
constexpr std::size_t kInterfaceCommandLength = 2 + 16 * 3;                 // c, DHCP, 16 fields
constexpr char kSelectorFirst = '0';
// '0' through '?' are 16 consecutive ASCII characters, giving selectors 0 to 15, two per telegram.
constexpr char kSelectorLast = '?';

std::string Nibbles(std::uint8_t b) {
    return klv::EncodeNibbles(std::string(1, static_cast<char>(b)));
}

std::uint8_t Decode(std::string_view s, std::size_t pos) {
    return klv::DecodeNibblePair(s[pos], s[pos + 1]);
}

// Lets a datagram that is exactly the search byte reach handleUnit whole, instead of being split
// as text.
bool IsSingleSearchByte(std::string_view unit) {
    return unit.size() == 1 && static_cast<unsigned char>(unit[0]) == kLoaderSearch;
}

} // namespace

ModuleEngine::ModuleEngine(ModuleState state, EngineSettings settings, ReplyFaults faults)
    : m_state(std::move(state)), m_settings(settings), m_shaper(faults) {
    // Starting in the loader also marks the firmware incomplete, so the next restart comes back to
    // the loader.
    if (m_settings.startInLoader) {
        m_phase = Phase::Loader;
        m_firmwareComplete = false;
    }
}

// The phase changes only when this is called. Every unit passes through it in handleUnit, so a
// restart ends with the first input after the silence.
Phase ModuleEngine::phase(std::int64_t nowMs) {
    // Without complete firmware the boot loader keeps the module.
    if (m_phase == Phase::Restarting && nowMs >= m_restartEnd)
        m_phase = m_firmwareComplete ? Phase::Running : Phase::Loader;
    return m_phase;
}

bool ModuleEngine::takeStateChanged() {
    const bool c = m_changed;
    m_changed = false;
    return c;
}

// The buffer is cleared even without a sink, so it never grows unbounded.
void ModuleEngine::recordSerial(SerialRecord kind) {
    if (m_serialSink && !m_unrecorded.empty())
        m_serialSink(kind, m_unrecorded);
    m_unrecorded.clear();
}

void ModuleEngine::flushSerialRecord() {
    recordSerial(SerialRecord::Unfinished);
}

std::vector<std::string> ModuleEngine::feedSerial(std::string_view chunk, std::int64_t nowMs) {
    std::vector<Out> out;
    for (char c : chunk) {
        m_unrecorded.push_back(c);
        // The search byte counts as a unit only at the start of a line and outside Running. In
        // Running, or in the middle of a line, it is ordinary text.
        if (m_partial.empty() && !m_partialOverflow &&
            static_cast<unsigned char>(c) == kLoaderSearch && phase(nowMs) != Phase::Running) {
            // The search byte comes alone, without a line end.
            recordSerial(SerialRecord::Unit);
            handleUnit(std::string(1, c), Link::Serial, nowMs, out);
            continue;
        }
        // LFs are kept in the record but never in the line.
        if (c == '\n') {
            // Only a flood of LFs can get here; keep the record bounded.
            if (m_unrecorded.size() >= kMaxUnrecorded)
                recordSerial(SerialRecord::Unfinished);
            continue;
        }
        if (c == '\r') {
            // The line is moved out and then cleared, because a moved-from string has no
            // guaranteed contents.
            const std::string line = std::move(m_partial);
            const bool dropped = m_partialOverflow;
            m_partial.clear();
            m_partialOverflow = false;
            // The record includes the CR itself. An overlong line is recorded but not handled.
            recordSerial(dropped ? SerialRecord::Overlong : SerialRecord::Unit);
            if (!dropped)
                handleUnit(line, Link::Serial, nowMs, out);
            continue;
        }
        // While a line is overlong its bytes are thrown away until the CR, and the record is
        // flushed every kMaxSerialLine bytes.
        if (m_partialOverflow) {
            if (m_unrecorded.size() >= kMaxSerialLine)
                recordSerial(SerialRecord::Overlong);
            continue;
        }
        // The byte after 600 collected ones sets the overflow flag. The whole line is then lost,
        // including the 600 bytes already gathered.
        if (m_partial.size() >= kMaxSerialLine) {
            m_partialOverflow = true;
            m_partial.clear();
            recordSerial(SerialRecord::Overlong);
            continue;
        }
        m_partial.push_back(c);
    }
    // Replies to every line in the chunk are framed together and returned in order.
    return frame(out, Link::Serial);
}

std::vector<std::string> ModuleEngine::feedMac(std::string_view datagram, std::int64_t nowMs) {
    const std::string prefix = MacPrefix(m_state.mac);
    // A datagram of only the prefix gets no answer, nor does one with another module's prefix.
    if (datagram.size() <= kMacPrefixLength || datagram.substr(0, kMacPrefixLength) != prefix)
        return {};
    std::vector<Out> out;
    handleDatagramPayload(datagram.substr(kMacPrefixLength), Link::Mac, nowMs, out);
    return frame(out, Link::Mac);
}

std::vector<std::string> ModuleEngine::feedIp(std::string_view datagram, std::int64_t nowMs) {
    std::vector<Out> out;
    handleDatagramPayload(datagram, Link::Ip, nowMs, out);
    return frame(out, Link::Ip);
}

void ModuleEngine::handleDatagramPayload(std::string_view payload, Link link, std::int64_t now,
                                         std::vector<Out>& out) {
    if (IsSingleSearchByte(payload)) {
        handleUnit(payload, link, now, out);
        return;
    }
    // One command per datagram as a rule; a datagram carrying several
    // CR-separated commands is taken command by command.
    std::string piece;
    // Reaching the end acts as a final CR, so a last command without one is still handled. Empty
    // pieces are skipped and LFs dropped.
    for (std::size_t i = 0; i <= payload.size(); ++i) {
        if (i == payload.size() || payload[i] == '\r') {
            if (!piece.empty())
                handleUnit(piece, link, now, out);
            piece.clear();
        } else if (payload[i] != '\n') {
            piece.push_back(payload[i]);
        }
    }
}

void ModuleEngine::handleUnit(std::string_view unit, Link link, std::int64_t now,
                              std::vector<Out>& out) {
    // This call may first move Restarting to Running or Loader if the silence is over.
    switch (phase(now)) {
    case Phase::Restarting:
        // Only the boot loader listens while the module restarts.
        if (IsSingleSearchByte(unit) && m_settings.loaderFault != LoaderFault::NoLoader) {
            m_phase = Phase::Loader;
            out.push_back({std::string(1, static_cast<char>(kLoaderFound)), true});
        }
        return;
    case Phase::Loader:
        // The search byte is answered again inside the loader, and empty units are ignored.
        if (IsSingleSearchByte(unit))
            out.push_back({std::string(1, static_cast<char>(kLoaderFound)), true});
        else if (!unit.empty())
            handleLoaderLine(unit, now, out);
        return;
    case Phase::Running:
        if (!unit.empty())
            handleCommand(unit, link, now, out);
        return;
    }
}

void ModuleEngine::handleLoaderLine(std::string_view line, std::int64_t now,
                                    std::vector<Out>& out) {
    // X leaves the loader through a restart. After the silence, phase() returns Running only if
    // the firmware is complete.
    if (line == "X") {
        restart(now);
        return;
    }
    const HexRecordCheck check = CheckHexRecord(line);
    unsigned char ack = kLoaderReject;
    switch (check.kind) {
    case HexRecordKind::Data:
        ack = kLoaderAckData;
        break;
    case HexRecordKind::Other:
        ack = kLoaderAckOther;
        break;
    case HexRecordKind::EndOfFile:
        ack = kLoaderAckEnd;
        break;
    case HexRecordKind::Invalid:
        ack = kLoaderReject;
        break;
    }
    // A download has begun: the firmware is whole again only once a download
    // ends with the end-of-file record.
    m_firmwareComplete = check.kind == HexRecordKind::EndOfFile;
    if (ack == kLoaderReject) {
        // The statistics count the real verdict, before a configured LoaderFault changes the byte
        // that is sent.
        ++m_loader.linesRejected;
    } else {
        ++m_loader.linesAccepted;
        m_loader.dataBytes += check.dataBytes;
        m_loader.endSeen = m_loader.endSeen || check.kind == HexRecordKind::EndOfFile;
    }
    // The faults change only the acknowledgement. The firmware state and statistics above are
    // already updated.
    switch (m_settings.loaderFault) {
    case LoaderFault::MissingLineAck:
        return;
    case LoaderFault::WrongLineAck:
        ack = kLoaderReject;
        break;
    case LoaderFault::SearchByteLineAck:
        if (ack == kLoaderAckData || ack == kLoaderAckOther)
            ack = kLoaderFound;
        break;
    case LoaderFault::None:
    case LoaderFault::NoLoader:
        break;
    }
    out.push_back({std::string(1, static_cast<char>(ack)), true});
}

// The half-received serial line is dropped. m_unrecorded is left alone, so those bytes still reach
// the sink.
void ModuleEngine::restart(std::int64_t now) {
    m_phase = Phase::Restarting;
    m_restartEnd = now + m_settings.restartSilenceMs;
    m_partial.clear();
    m_partialOverflow = false;
}

void ModuleEngine::handleCommand(std::string_view cmd, Link link, std::int64_t now,
                                 std::vector<Out>& out) {
    const bool network = link != Link::Serial;
    const bool bare = cmd.size() == 1;
    bool wrote = false;
    // Callers pass only non-empty commands. Read commands return without touching m_changed, and Q
    // sends U, the firmware text, N, one Z per channel, D and S. Write commands go on to the
    // network switch and then to m_changed.
    switch (cmd[0]) {
    case 'Q':
        if (!bare)
            return;
        out.push_back({replyU()});
        out.push_back({m_state.firmware});
        out.push_back({"N" + m_state.name});
        for (int i = 0; i < klv::kChannelCount; ++i)
            out.push_back({replyZ(i)});
        out.push_back({replyD()});
        out.push_back({replyS()});
        return;
    case 'N':
        if (bare)
            out.push_back({"N" + m_state.name});
        return;
    case '>':
        if (bare)
            out.push_back({">"});
        return;
    case 'O':
        if (bare) {
            out.push_back({"I" + Nibbles(m_state.inputs)});
            out.push_back({"O" + Nibbles(m_state.outputs)});
        }
        return;
    case 'T':
        if (cmd.size() == 2 && cmd[1] >= kSelectorFirst && cmd[1] <= kSelectorLast)
            out.push_back({replyT(cmd[1] - kSelectorFirst)});
        return;
    case 'X':
        if (bare)
            restart(now);
        return;
    case 'n':
        wrote = writeName(cmd.substr(1));
        break;
    case 'z':
        wrote = writeChannel(cmd);
        break;
    case 'd':
        wrote = writeWatchdog(cmd);
        break;
    case 'k':
        wrote = writeVariantKey(cmd);
        break;
    case 't':
        wrote = writeTelegramHalf(cmd);
        break;
    default:
        break;
    }
    // Only datagram links accept these commands; on the serial link they do nothing.
    if (network) {
        // The Ethernet interface module's own commands.
        switch (cmd[0]) {
        case 'C':
            if (bare)
                out.push_back({replyC()});
            return;
        case 'F':
            if (bare)
                out.push_back({"F" + m_state.interfaceVersion});
            return;
        case 'c':
            wrote = writeInterfaceSettings(cmd);
            break;
        case 'a':
            wrote = writeInterfaceText(cmd, m_state.ethernet.User);
            break;
        case 'p':
            wrote = writeInterfaceText(cmd, m_state.ethernet.Password);
            break;
        default:
            break;
        }
    }
    // The flag stays set until takeStateChanged reads it.
    m_changed = m_changed || wrote;
}

// This always succeeds. "n   " leaves an empty name, and "nAB" followed by NUL bytes leaves "AB".
// The result is cut to kModuleNameMaxSent characters.
bool ModuleEngine::writeName(std::string_view payload) {
    // The serial link clears the name with NUL bytes and the IP link with one
    // blank: both leave an empty name. A name ends at its first NUL.
    const auto nul = payload.find('\0');
    if (nul != std::string_view::npos)
        payload = payload.substr(0, nul);
    if (payload.find_first_not_of(' ') == std::string_view::npos)
        payload = {};
    m_state.name = std::string(payload.substr(0, klv::kModuleNameMaxSent));
    return true;
}

bool ModuleEngine::writeChannel(std::string_view cmd) {
    // Channels '0' to '7' are accepted. Each record byte is decoded from a character pair starting
    // at position 2.
    if (cmd.size() != kChannelCommandLength || cmd[1] < '0' || cmd[1] > '7')
        return false;
    auto& rec = m_state.channels[cmd[1] - '0'];
    for (int k = 0; k < klv::kChannelRecSize; ++k)
        rec.b[k] = Decode(cmd, 2 + 2 * static_cast<std::size_t>(k));
    return true;
}

// Accepted forms are dTT, dTTOO and dTTOOP, with the time at 1–2 and the outputs at 3–4. Fields
// not set here keep TWatchdogSetting's defaults, so every form replaces the whole setting.
bool ModuleEngine::writeWatchdog(std::string_view cmd) {
    klv::TWatchdogSetting w;
    switch (cmd.size()) {
    case 3:
        break;
    case 5:
        w.WatchdogOutputs = Decode(cmd, 3);
        break;
    case 6:
        if (cmd[5] != 'P')
            return false;
        w.WatchdogOutputs = Decode(cmd, 3);
        w.WatchdogPing = true;
        break;
    default:
        return false;
    }
    w.WatchdogTime = Decode(cmd, 1);
    m_state.watchdog = w;
    return true;
}

bool ModuleEngine::writeVariantKey(std::string_view cmd) {
    // Port letter, output letter, housing digit; 'A' keeps what the module
    // detects by itself.
    if (cmd.size() != 1 + kVariantKeyLength)
        return false;
    const char port = cmd[1], output = cmd[2], housing = cmd[3];
    const bool portOk = port == 'A' || klv::InterfaceKindOf(port).Letter != 0;
    const bool outputOk = output == 'A' || klv::OutputKindOf(output).Letter != 0;
    // modelText must have exactly kModelCodeLength - 1 characters, because positions 1 and 4 are
    // written below.
    if (!portOk || !outputOk || housing < '0' || housing > '9' ||
        m_state.modelText.size() != kModelCodeLength - 1)
        return false;
    m_state.variantKey = std::string(cmd.substr(1));
    if (port != 'A')
        m_state.modelText[1] = port;
    if (output != 'A')
        m_state.outputKind = output;
    m_state.modelText[4] = housing;
    return true;
}

bool ModuleEngine::writeTelegramHalf(std::string_view cmd) {
    if (cmd.size() < 2 || cmd[1] < kSelectorFirst || cmd[1] > kSelectorLast)
        return false;
    const std::string_view nib = cmd.substr(2);
    if (nib.size() % 2 != 0 || nib.size() > 2 * static_cast<std::size_t>(klv::kTelegramHalfSize))
        return false;
    // Selector s picks telegram s / 2. An even s is the first half and an odd s the second.
    const int s = cmd[1] - kSelectorFirst;
    auto& rec = m_state.telegrams[s / 2];
    const std::size_t n = nib.size() / 2;
    const std::size_t base = (s & 1) ? klv::kTelegramHalfSize : 0;
    // A first half starts a new telegram; a second half replaces bytes 9..17.
    for (std::size_t i = base; i < static_cast<std::size_t>(klv::kTelegramDataSize); ++i)
        rec.TelegramData[i] = 0;
    for (std::size_t i = 0; i < n; ++i)
        rec.TelegramData[base + i] = Decode(nib, 2 * i);
    // With n data bytes, a first half sets the count to n and a second half sets it to half + n.
    // An empty second half keeps at most the first half's count.
    if (base == 0)
        rec.TelegramCount = static_cast<std::uint8_t>(n);
    else if (n > 0)
        rec.TelegramCount = static_cast<std::uint8_t>(base + n);
    else
        rec.TelegramCount = std::min<std::uint8_t>(rec.TelegramCount, klv::kTelegramHalfSize);
    return true;
}

bool ModuleEngine::writeInterfaceSettings(std::string_view cmd) {
    if (cmd.size() != kInterfaceCommandLength || (cmd[1] != '0' && cmd[1] != '1'))
        return false;
    std::array<int, 16> v{};
    // Each field is three decimal digits from 0 to 255: "192" gives 192, and "256" is refused.
    // Everything is checked before anything is stored, so a bad command changes nothing.
    for (std::size_t f = 0; f < v.size(); ++f) {
        int x = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            const char c = cmd[2 + 3 * f + k];
            if (c < '0' || c > '9')
                return false;
            x = x * 10 + (c - '0');
        }
        if (x > 255)
            return false;
        v[f] = x;
    }
    auto& e = m_state.ethernet;
    e.Dhcp = cmd[1] == '1';
    // Field order is IP, net mask, gateway, then target IP.
    for (int k = 0; k < 4; ++k) {
        e.Ip[k] = v[k];
        e.NetMask[k] = v[4 + k];
        e.Gateway[k] = v[8 + k];
        e.TargetIp[k] = v[12 + k];
    }
    return true;
}

bool ModuleEngine::writeInterfaceText(std::string_view cmd, std::string& target) {
    // A cut password would lock the user out, so an overlong one is refused
    // rather than shortened.
    const auto text = cmd.substr(1);
    // An empty text is refused too, so a and p cannot clear a value.
    if (text.empty() || text.size() > kInterfaceTextMax)
        return false;
    target = std::string(text);
    return true;
}

std::string ModuleEngine::replyU() const {
    return std::string("U") + m_state.outputKind + m_state.modelText;
}

std::string ModuleEngine::replyZ(int channel) const {
    return std::string("Z") + static_cast<char>('0' + channel) +
           klv::EncodeNibbles(m_state.channels[channel]);
}

std::string ModuleEngine::replyD() const {
    const auto& w = m_state.watchdog;
    std::string r = "D" + Nibbles(w.WatchdogTime);
    if (w.WatchdogPing)
        r += Nibbles(w.WatchdogOutputs) + "P";
    else if (w.WatchdogOutputs != 0)
        r += Nibbles(w.WatchdogOutputs);
    return r;
}

std::string ModuleEngine::replyS() const {
    return "S" + klv::EncodeNibbles(std::string_view(
                     reinterpret_cast<const char*>(m_state.serial.data()), m_state.serial.size()));
}

std::string ModuleEngine::replyT(int selector) const {
    const auto& rec = m_state.telegrams[selector / 2];
    // The count is limited to the data size. A first half covers bytes 0 to min(count, half), and
    // a second half covers half to count, which is empty when count is half or less.
    const std::size_t count = std::min<std::size_t>(rec.TelegramCount, klv::kTelegramDataSize);
    const std::size_t half = klv::kTelegramHalfSize;
    const std::size_t from = (selector & 1) ? half : 0;
    const std::size_t to = (selector & 1) ? count : std::min(count, half);
    std::string bytes;
    for (std::size_t i = from; i < to; ++i)
        bytes.push_back(static_cast<char>(rec.TelegramData[i]));
    return std::string("T") + static_cast<char>(kSelectorFirst + selector) +
           klv::EncodeNibbles(bytes);
}

// C, the DHCP digit, then 16 zero-padded three-digit fields: the same layout
// writeInterfaceSettings reads. buf holds the three digits and the NUL.
std::string ModuleEngine::replyC() const {
    const auto& e = m_state.ethernet;
    std::string r = "C";
    r.push_back(e.Dhcp ? '1' : '0');
    char buf[8];
    for (const auto* a : {&e.Ip, &e.NetMask, &e.Gateway, &e.TargetIp})
        for (int v : *a) {
            std::snprintf(buf, sizeof buf, "%03d", v & 0xFF);
            r += buf;
        }
    return r;
}

std::vector<std::string> ModuleEngine::frame(std::vector<Out>& out, Link link) {
    std::vector<std::string> framed;
    const std::string prefix = link == Link::Mac ? MacPrefix(m_state.mac) : std::string();
    // The shaper decides for each reply whether it is sent at all. Raw loader bytes are never cut.
    for (auto& o : out) {
        if (!m_shaper.admit())
            continue;
        std::string text = o.raw ? std::move(o.text) : m_shaper.cut(std::move(o.text));
        // Serial and IP replies end with CR; MAC replies are bare datagrams
        // behind the prefix, and boot-loader bytes never carry a line end.
        if (!o.raw && link != Link::Mac)
            text.push_back('\r');
        // The prefix is added before wrapping, so the shaper wraps the whole datagram, prefix
        // included.
        framed.push_back(m_shaper.wrap(prefix + text));
    }
    return framed;
}

std::string ModuleEngine::DiscoveryText(const ModuleState& s) {
    return kDiscoveryLead + MacText(s.mac) + kDiscoveryTail;
}

// The discovery answer goes through the same admit, cut and wrap steps as other replies. An empty
// result means it was dropped.
std::string ModuleEngine::discoveryAnswer() {
    if (!m_shaper.admit())
        return {};
    return m_shaper.wrap(m_shaper.cut(DiscoveryText(m_state)));
}

} // namespace klvsim
