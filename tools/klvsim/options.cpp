/*
 * Declares the simulator's command-line options with Qt's QCommandLineParser and turns the
 * arguments into a ParsedCommandLine. OptionSet holds every option, and HelpText and
 * ParseCommandLine each build a fresh parser from it, so help and parsing share one option list.
 * ParseCommandLine handles --help and client mode first. It then fills SimOptions and refuses
 * options meant for a kind of module that is not being simulated. It stops at the first problem
 * with an error text. HelpText places the generated option list between fixed texts on the module
 * behaviour, client mode, transcripts and the state file.
 */
#include "tools/klvsim/options.h"

#include "tools/klvsim/escape.h"

#include <QCommandLineParser>

#include <optional>

namespace klvsim {

namespace {

// The numbers in parentheses in these descriptions are help text only. A value an option leaves
// unset is whatever SimOptions held before ParseCommandLine wrote it.
struct OptionSet {
    QCommandLineOption help{{"h", "help"}, "Show this help."};
    QCommandLineOption serial{"serial", "Present a module on a pseudo-terminal."};
    // The description is built when the set is constructed, so the listed codes follow the model
    // table.
    QCommandLineOption model{
        "model",
        QString::fromStdString("Model code of the serial module (KS-20L), one of " +
                               BuiltModelCodesText() + "."),
        "CODE"};
    QCommandLineOption ptyLink{"pty-link", "Make PATH a symbolic link to the pseudo-terminal.",
                               "PATH"};
    QCommandLineOption pace{
        "pace", "Pace the serial line at 9600 baud both ways (about 1.04 ms per byte)."};
    QCommandLineOption netModules{"net-modules",
                                  "Present N Ethernet modules with distinct MAC addresses.", "N"};
    QCommandLineOption netModel{"net-model",
                                "Model code of the Ethernet modules (KE-20L), one of the codes of "
                                "--model.",
                                "CODE"};
    QCommandLineOption bind{"bind", "Address of the UDP ports (127.0.0.1).", "ADDR"};
    QCommandLineOption broadcast{
        "broadcast",
        "Also receive broadcasts sent to ADDR ('none' for none; automatic: "
        "127.255.255.255 for a loopback address).",
        "ADDR"};
    QCommandLineOption discoveryPort{"discovery-port", "Discovery port (65535; 0: any free port).",
                                     "PORT"};
    QCommandLineOption macPort{"mac-port", "MAC link port (65300; 0: any free port).", "PORT"};
    QCommandLineOption ipPort{"ip-port", "IP link port (65100; 0: any free port).", "PORT"};
    QCommandLineOption state{"state",
                             "State file of the serial module, or of Ethernet module 1 "
                             "when there is no serial module.",
                             "FILE"};
    QCommandLineOption netState{"net-state", "State file of Ethernet module 1.", "FILE"};
    QCommandLineOption transcript{"transcript", "Write everything received to FILE (format below).",
                                  "FILE"};
    QCommandLineOption latency{"latency",
                               "Delay every reply by MS milliseconds, serial and UDP alike.", "MS"};
    QCommandLineOption restartSilence{
        "restart-silence", "Silence after X, in which only the boot loader listens (1500).", "MS"};
    QCommandLineOption noBootloader{"no-bootloader", "Never answer the boot-loader search."};
    QCommandLineOption bootLoader{
        "boot-loader",
        "Start in the boot loader, as a module whose download was cut off: it answers only "
        "the search byte and HEX lines, also after X, until a download ends with the "
        "end-of-file record."};
    QCommandLineOption loaderAck{
        "loader-ack",
        "Boot-loader line answers: ok (0xE0 data, 0xE7 address or start record), eb "
        "(0xEB for both, also an acceptance), wrong (0xEE for every line) or none "
        "(no answer). The end-of-file record gets 0xED with ok and eb.",
        "MODE"};
    QCommandLineOption silent{"fault-silent", "Never answer anything."};
    QCommandLineOption silentAfter{"fault-silent-after",
                                   "Answer N replies per module, then fall silent.", "N"};
    QCommandLineOption truncate{"fault-truncate", "Cut N characters off the end of every reply.",
                                "N"};
    QCommandLineOption junkBefore{"fault-junk-before", "Put N random bytes before every reply.",
                                  "N"};
    QCommandLineOption junkAfter{"fault-junk-after", "Put N random bytes after every reply.", "N"};
    QCommandLineOption dropEvery{"drop-every", "Lose every Nth datagram sent.", "N"};
    QCommandLineOption dropProbability{"drop-probability",
                                       "Lose each datagram sent with chance P (0..1).", "P"};
    QCommandLineOption seed{"seed", "Seed of the loss chance and of junk bytes (1).", "S"};
    QCommandLineOption inputWalk{"input-walk", "Move one active input across E0..E7 every MS.",
                                 "MS"};
    QCommandLineOption client{
        "client", "Client mode: send COMMAND to TARGET and print what comes back.", "TARGET"};
    QCommandLineOption clientWait{"client-wait", "Client mode: listen for MS milliseconds (1500).",
                                  "MS"};

    // An option left out of this list is unknown to the parser: it is neither accepted on the
    // command line nor shown in the help.
    void addTo(QCommandLineParser& p) {
        for (auto* o : {&help,       &serial,          &model,        &ptyLink,    &pace,
                        &netModules, &netModel,        &bind,         &broadcast,  &discoveryPort,
                        &macPort,    &ipPort,          &state,        &netState,   &transcript,
                        &latency,    &restartSilence,  &noBootloader, &bootLoader, &loaderAck,
                        &silent,     &silentAfter,     &truncate,     &junkBefore, &junkAfter,
                        &dropEvery,  &dropProbability, &seed,         &inputWalk,  &client,
                        &clientWait})
            p.addOption(*o);
    }
};

// Printed before the parser's generated option list in HelpText.
const char* const kIntro = R"(klvsim: a virtual KLV I/O module.

A serial module answers on a pseudo-terminal (9600 baud, lines end with CR,
LF is ignored). Ethernet modules answer on UDP: discovery ("_?" -> 26
characters, from every module), the MAC link (18-digit MAC prefix before
every command and reply, no CR; each module answers its own prefix) and the
IP link (CR after every command and reply). Only Ethernet module 1 answers on
the IP link: one address, one module. The interface module's commands C, F,
c, a and p are answered on the MAC and IP links only, never on the serial
line. X restarts a module: it stays silent for the restart time, during which
the boot loader answers 0xEA with 0xEB; after that it takes Intel HEX lines,
answering 0xE0 (data record), 0xE7 (address or start record), 0xED
(end-of-file record) or 0xEE (rejected), until X restarts it again. Once
the boot loader has taken a line, a restart comes back into the boot loader
until a download ends with the end-of-file record (--boot-loader starts
there).

Without --serial and --net-modules: one serial and one Ethernet module.
Options for a module that is not there (e.g. --pty-link without --serial) are
refused.
)";

// Appended after the client help in HelpText.
const char* const kTranscriptHelp =
    R"(Transcript (--transcript FILE): one line per record, written as it happens:
  <ms> <channel> <from> <bytes>
  ms       milliseconds since the simulator started
  from     "pty" or the sender's ADDRESS:PORT
  bytes    as received, escaped (\r \n \t \\ \xNN)
  channel  discovery, mac, ip: one whole datagram
           serial: the bytes up to and including a CR (one line, any LF
             kept where it came), or a lone boot-loader search byte
           serial-unfinished: bytes still without their CR when the serial
             line has been quiet for 1 s, or when the simulator ends; the
             line goes on, and its rest comes in a later record
           serial-overlong: a line longer than 600 bytes, thrown away
             unread; recorded in pieces as it arrives
  Every received byte appears exactly once.
)";

// The examples use ports that match the client targets shown, so they work as a pair.
const char* const kClientHelp = R"(Client mode (--client TARGET [--client-wait MS] [COMMAND]):
  serial:PATH              write COMMAND and CR to the device, print each line
                           without its CR
  ip:HOST:PORT             send COMMAND and CR, print each datagram
  mac:MAC@HOST:PORT        send the MAC prefix and COMMAND, print each datagram
  discover:HOST:PORT       send "_?", print each answer
  COMMAND may use escapes: \r \n \\ \xNN (e.g. "\xEA"). Output is escaped the same way.

Examples:
  klvsim --serial --pty-link /tmp/klv0 --net-modules 0 &
  klvsim --client serial:/tmp/klv0 Q
  klvsim --net-modules 3 --ip-port 56100 --mac-port 56300 --discovery-port 56535 &
  klvsim --client discover:127.255.255.255:56535
  klvsim --client mac:02-4B-4C-00-00-02@127.255.255.255:56300 Q
  klvsim --client ip:127.0.0.1:56100 Q
)";

// QString::toInt reads base 10 and fails on any non-digit text. out is written only when the
// number lies in lo..hi, so "70000" for a port leaves the default in place.
bool ToInt(const QString& text, int lo, int hi, int& out) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

} // namespace

QString HelpText() {
    // A separate parser with the same options, so the help lists exactly what ParseCommandLine
    // accepts.
    QCommandLineParser p;
    OptionSet o;
    o.addTo(p);
    // Registered so the parser's usage line shows the optional [COMMAND].
    p.addPositionalArgument("COMMAND", "Client mode: the command to send.", "[COMMAND]");
    QString text = QString::fromUtf8(kIntro) + "\n" + p.helpText();
    text.remove(0, text.indexOf(QLatin1String("klvsim:")));
    return text + "\n" + QString::fromUtf8(kClientHelp) + "\n" +
           QString::fromUtf8(kTranscriptHelp) + "\n" + QString::fromUtf8(kStateFileHelp);
}

ParsedCommandLine ParseCommandLine(const QStringList& arguments) {
    ParsedCommandLine r;
    QCommandLineParser p;
    OptionSet o;
    o.addTo(p);
    p.addPositionalArgument("COMMAND", "Client mode: the command to send.", "[COMMAND]");
    // parse() returns the error as text where process() would end the program, so the caller
    // decides how to report it.
    if (!p.parse(arguments)) {
        r.error = p.errorText();
        return r;
    }
    // --help takes precedence over every later check, so an invalid combination alongside --help
    // still gives the help, with ok and help both true.
    if (p.isSet(o.help)) {
        r.ok = r.help = true;
        return r;
    }
    // Sets the error and returns r with ok still false, so each check below can end the parse with
    // "return bad(...)".
    auto bad = [&](const QString& what) {
        r.error = what;
        return r;
    };

    // In client mode the simulator options are not examined at all; only the target, the wait and
    // at most one COMMAND count.
    if (p.isSet(o.client)) {
        r.client = true;
        r.clientRequest.target = p.value(o.client);
        // The wait must be 1 to 600000 ms; without the option the request keeps its initial
        // waitMs.
        if (p.isSet(o.clientWait) &&
            !ToInt(p.value(o.clientWait), 1, 600000, r.clientRequest.waitMs))
            return bad("--client-wait needs milliseconds");
        const QStringList pos = p.positionalArguments();
        if (pos.size() > 1)
            return bad("client mode takes one COMMAND");
        if (!pos.isEmpty()) {
            // Escapes are decoded to bytes, and fromLatin1 maps each byte to one character, so
            // "\xEA" becomes a single character with code 0xEA.
            auto cmd = UnescapeBytes(pos.front().toStdString());
            if (!cmd)
                return bad("bad escape in COMMAND");
            r.clientRequest.command =
                QString::fromLatin1(cmd->data(), static_cast<qsizetype>(cmd->size()));
        }
        r.ok = true;
        return r;
    }
    // Outside client mode any positional argument is an error, which catches a command given
    // without --client.
    if (!p.positionalArguments().isEmpty())
        return bad("unexpected argument: " + p.positionalArguments().front());

    SimOptions& s = r.sim;
    // With neither option set, one serial and one Ethernet module run. "--serial" alone gives
    // serial and 0 network modules. "--net-modules 3" alone gives no serial and 3 network modules.
    const bool anyModule = p.isSet(o.serial) || p.isSet(o.netModules);
    s.serial = p.isSet(o.serial) || !anyModule;
    s.netModules = anyModule ? 0 : 1;
    if (p.isSet(o.netModules) && !ToInt(p.value(o.netModules), 0, 65535, s.netModules))
        return bad("--net-modules needs a number from 0 to 65535");
    // "--net-modules 0" without --serial would leave nothing to simulate.
    if (!s.serial && s.netModules == 0)
        return bad("no module: --net-modules 0 needs --serial");
    // Options for a kind of module that is not there would be ignored
    // without a word; refuse them instead.
    if (!s.serial)
        for (const auto* opt : {&o.model, &o.ptyLink, &o.pace})
            if (p.isSet(*opt))
                return bad("--" + opt->names().front() + " is for the serial module; add --serial");
    if (s.netModules == 0)
        for (const auto* opt : {&o.netModel, &o.netState, &o.bind, &o.broadcast, &o.discoveryPort,
                                &o.macPort, &o.ipPort, &o.dropEvery, &o.dropProbability})
            if (p.isSet(*opt))
                return bad("--" + opt->names().front() +
                           " is for the Ethernet modules; add --net-modules N");
    // Only codes from the model table are accepted here; variant codes are accepted only from a
    // state file next to their variant key.
    auto builtModel = [&](const QCommandLineOption& opt) -> std::optional<std::string> {
        const std::string code = p.value(opt).toStdString();
        if (!IsBuiltModelCode(code))
            return std::nullopt;
        return code;
    };
    if (p.isSet(o.model)) {
        const auto code = builtModel(o.model);
        if (!code)
            return bad("--model: " + p.value(o.model) + " is not one of " +
                       QString::fromStdString(BuiltModelCodesText()));
        // --model replaces the whole serial state with the default serial module carrying the
        // chosen code.
        ModuleState m = DefaultSerialModule();
        SetModelCode(m, *code);
        s.serialState = m;
    }
    if (p.isSet(o.netModel)) {
        const auto code = builtModel(o.netModel);
        if (!code)
            return bad("--net-model: " + p.value(o.netModel) + " is not one of " +
                       QString::fromStdString(BuiltModelCodesText()));
        // The Ethernet model is kept as text, to be applied to each network module wherever it is
        // created.
        s.netModel = *code;
    }
    // value() gives an empty string for an unset option, so an empty path means "not given".
    s.ptyLink = p.value(o.ptyLink).toStdString();
    s.pace = p.isSet(o.pace);
    if (p.isSet(o.bind)) {
        s.bindAddress = QHostAddress(p.value(o.bind));
        // A null address means the text did not parse; IPv6 addresses are refused as well.
        if (s.bindAddress.isNull() || s.bindAddress.protocol() != QAbstractSocket::IPv4Protocol)
            return bad("--bind needs an IPv4 address");
    }
    if (p.isSet(o.broadcast)) {
        // Any --broadcast turns off the automatic choice. With 'none', broadcast keeps its earlier
        // value and nothing is assigned.
        s.autoBroadcast = false;
        if (p.value(o.broadcast) != QLatin1String("none")) {
            s.broadcast = QHostAddress(p.value(o.broadcast));
            if (s.broadcast.isNull())
                return bad("--broadcast needs an address or 'none'");
        }
    }
    // Port 0 is allowed, meaning any free port. Each port field is written only when its option is
    // set.
    for (auto [opt, port] : {std::pair{&o.discoveryPort, &s.discoveryPort},
                             std::pair{&o.macPort, &s.macPort}, std::pair{&o.ipPort, &s.ipPort}}) {
        int v = 0;
        if (p.isSet(*opt)) {
            if (!ToInt(p.value(*opt), 0, 65535, v))
                return bad("--" + opt->names().front() + " needs a port number");
            *port = static_cast<quint16>(v);
        }
    }
    s.statePath = p.value(o.state).toStdString();
    s.netStatePath = p.value(o.netState).toStdString();
    s.transcriptPath = p.value(o.transcript).toStdString();

    // One row per plain integer option, with its inclusive range, so that one loop parses them all
    // with a common error text.
    struct IntOpt {
        QCommandLineOption* opt;
        int* target;
        int lo, hi;
    };
    // The engine's restart time is read into an int so it can share the table, and it is written
    // back after the loop, unchanged when the option is not set.
    int silence = static_cast<int>(s.engine.restartSilenceMs);
    for (const IntOpt& io : {IntOpt{&o.latency, &s.latencyMs, 0, 60000},
                             IntOpt{&o.restartSilence, &silence, 0, 600000},
                             IntOpt{&o.silentAfter, &s.faults.silentAfter, 0, 1 << 30},
                             IntOpt{&o.truncate, &s.faults.truncate, 0, 1000},
                             IntOpt{&o.junkBefore, &s.faults.junkBefore, 0, 1000},
                             IntOpt{&o.junkAfter, &s.faults.junkAfter, 0, 1000},
                             IntOpt{&o.dropEvery, &s.dropEvery, 0, 1 << 30},
                             IntOpt{&o.inputWalk, &s.inputWalkMs, 0, 600000}}) {
        // The first option that fails ends the parse, and its message quotes that option's range.
        if (p.isSet(*io.opt) && !ToInt(p.value(*io.opt), io.lo, io.hi, *io.target))
            return bad("--" + io.opt->names().front() + " needs a number from " +
                       QString::number(io.lo) + " to " + QString::number(io.hi));
    }
    s.engine.restartSilenceMs = silence;
    // The range 0..1 is inclusive: 0 never drops and 1 drops every datagram.
    if (p.isSet(o.dropProbability)) {
        bool ok = false;
        s.dropProbability = p.value(o.dropProbability).toDouble(&ok);
        if (!ok || s.dropProbability < 0 || s.dropProbability > 1)
            return bad("--drop-probability needs a number from 0 to 1");
    }
    if (p.isSet(o.seed)) {
        bool ok = false;
        // One seed feeds both the loss chance and the fault engine's junk bytes.
        s.seed = p.value(o.seed).toUInt(&ok);
        if (!ok)
            return bad("--seed needs a whole number");
        s.faults.seed = s.seed;
    }
    s.faults.silent = p.isSet(o.silent);
    // "--no-bootloader" sets NoLoader here; the --loader-ack handling below runs afterwards.
    if (p.isSet(o.noBootloader))
        s.engine.loaderFault = LoaderFault::NoLoader;
    if (p.isSet(o.bootLoader)) {
        if (p.isSet(o.noBootloader))
            return bad("--boot-loader and --no-bootloader exclude each other");
        s.engine.startInLoader = true;
    }
    // "ok" assigns nothing and leaves loaderFault as it was set above.
    if (p.isSet(o.loaderAck)) {
        const QString m = p.value(o.loaderAck);
        if (m == QLatin1String("wrong"))
            s.engine.loaderFault = LoaderFault::WrongLineAck;
        else if (m == QLatin1String("none"))
            s.engine.loaderFault = LoaderFault::MissingLineAck;
        else if (m == QLatin1String("eb"))
            s.engine.loaderFault = LoaderFault::SearchByteLineAck;
        else if (m != QLatin1String("ok"))
            return bad("--loader-ack needs ok, eb, wrong or none");
    }
    // Without a serial module both options would name Ethernet module 1's file, so only one of
    // them is allowed.
    if (!s.statePath.empty() && !s.netStatePath.empty() && !s.serial)
        return bad("without a serial module, --state and --net-state both name Ethernet module "
                   "1's file; give one of them");
    r.ok = true;
    return r;
}

} // namespace klvsim
