/*
 * Turns a doctor run into klvctl output. RunDoctorCommand builds the run's options from the parsed
 * request, runs the doctor on the given probe, and prints the report either as the doctor's own
 * words or as one JSON object built by DoctorJson with TJsonWriter. The JSON has a fixed order of
 * sections: needsAction, interfaces, serial devices, the discovery plan with its targets, the
 * discovery answers, and the findings with their translated text and fix. The helpers in the
 * anonymous namespace turn enums and optional addresses into the strings the JSON carries.
 */
#include "ctl/doctor_command.h"

#include "ctl/exit_codes.h"
#include "ctl/json_writer.h"

namespace klv::ctl {

namespace {

// Maps each serial access state to the fixed word written in the JSON's access field; scripts
// compare against these words, so renaming one changes the output format.
const char* AccessName(TSerialAccess a) {
    switch (a) {
    case TSerialAccess::Free:
        return "free";
    case TSerialAccess::NoPermission:
        return "no-permission";
    case TSerialAccess::GroupInactive:
        return "group-not-active";
    case TSerialAccess::NoGroup:
        return "no-group";
    case TSerialAccess::InUse:
        return "in-use";
    case TSerialAccess::NoUart:
        return "no-uart";
    case TSerialAccess::Console:
        return "console";
    case TSerialAccess::Gone:
        return "gone";
    }
    // Reached only for a value outside the listed enumerators; it gives an empty string instead of
    // falling off the end of the function.
    return "";
}

const char* LevelName(TFindingLevel l) {
    switch (l) {
    case TFindingLevel::Ok:
        return "ok";
    case TFindingLevel::Info:
        return "info";
    case TFindingLevel::Action:
        return "action";
    }
    return "";
}

std::string Address(const std::optional<std::array<int, 4>>& a) {
    if (!a)
        return {};
    return std::to_string((*a)[0]) + "." + std::to_string((*a)[1]) + "." + std::to_string((*a)[2]) +
           "." + std::to_string((*a)[3]);
}

} // namespace

// Copies only the link's network settings and the known IP addresses; every other option keeps
// TDoctorOptions' default.
TDoctorOptions DoctorOptions(const TCtlRequest& r) {
    TDoctorOptions o;
    o.Net = r.Link.Net;
    o.KnownIps = r.KnownIps;
    return o;
}

std::string DoctorJson(const ITranslator& tr, const TDoctorReport& report) {
    TJsonWriter j;
    j.BeginObject();
    j.Bool("needsAction", report.NeedsAction());
    j.BeginArray("interfaces");
    for (const auto& i : report.Interfaces) {
        j.BeginObject();
        j.String("name", i.Name);
        j.String("address", i.Address);
        j.Number("prefixLength", i.PrefixLength);
        j.String("broadcast", i.Broadcast);
        j.Bool("loopback", i.Loopback);
        j.Bool("up", i.Up);
        j.EndObject();
    }
    j.EndArray();
    j.BeginArray("serial");
    for (const auto& d : report.Serial) {
        j.BeginObject();
        // A device without a COM number (zero or less) gets an empty com string rather than COM0.
        j.String("com", d.ComNumber > 0 ? "COM" + std::to_string(d.ComNumber) : "");
        j.String("device", d.Device);
        j.String("driver", d.Driver);
        j.String("usbIds", d.UsbIds);
        j.String("access", AccessName(d.Access));
        j.String("holder", d.Holder);
        j.EndObject();
    }
    j.EndArray();
    j.BeginObject("discovery");
    j.Number("port", report.Plan.Net.DiscoveryPort);
    j.Number("windowMs", report.Plan.WindowMs);
    j.BeginArray("targets");
    for (const auto& t : report.Plan.Targets) {
        j.BeginObject();
        j.String("interface", t.Interface);
        j.String("broadcast", t.Broadcast);
        j.EndObject();
    }
    j.EndArray();
    j.EndObject();
    j.BeginArray("answers");
    for (const auto& a : report.Results.Answers) {
        j.BeginObject();
        // The MAC is shown in menu form when MacToMenuText can convert it, otherwise as the
        // discovery gave it.
        j.String("mac", MacToMenuText(a.MacText).value_or(a.MacText));
        j.String("answeredFrom", a.AnsweredFrom);
        j.String("interface", a.Interface);
        j.String("ip", Address(a.Ip));
        j.String("netMask", Address(a.NetMask));
        j.EndObject();
    }
    j.EndArray();
    j.BeginArray("findings");
    for (const auto& f : report.Findings) {
        j.BeginObject();
        j.String("level", LevelName(f.Level));
        j.String("kind", f.Kind);
        j.String("subject", f.Subject);
        // Text and fix go through the same translator as the word output, so both forms carry the
        // same sentences.
        j.String("text", FindingText(tr, f));
        j.String("fix", FindingFix(tr, f));
        j.EndObject();
    }
    j.EndArray();
    j.EndObject();
    return j.Text();
}

int RunDoctorCommand(const TCtlRequest& r, IDoctorProbe& probe, std::ostream& out) {
    const TDoctorReport report = RunDoctor(probe, DoctorOptions(r));
    const IdentityTranslator english; // the message ids are the English texts
    if (r.Json)
        out << DoctorJson(english, report) << "\n";
    else
        out << DoctorWords(english, report);
    // Flushed before returning, so the whole report is out before the exit code reaches the
    // caller.
    out.flush();
    // The exit code depends only on NeedsAction, not on the output form: ecFailed (1) when the
    // report needs action, ecSuccess (0) otherwise.
    return report.NeedsAction() ? ecFailed : ecSuccess;
}

} // namespace klv::ctl
