/*
 * Builds a configuration record from the editor, writes it together with a description file beside
 * it, loads such files back into the editor, resets the editor for "Neu", and reads a module's own
 * file once the module is identified. TConfigFiles holds references to the configurator, file
 * system and dialogs, and it calls the config-directory function at each use, so it always gets
 * the current directory. Each operation gathers failures and lossy fields in a TFileReport. Report
 * passes that report to OnReport only when it is not empty. Saves run BuildConfigRecord, then
 * SaveConfigFile, which writes the configuration and then the description.
 */
#include "files/config_files.h"

#include "core/ansi_text.h"
#include "core/text.h"
#include "files/store_file.h"
#include "files/sysfile.h"

namespace klv {

namespace {

// Cuts by byte count, not by character: Cut("abcdef", 4) gives "abcd", and a string of n bytes or
// fewer comes back whole.
std::string Cut(const std::string& s, std::size_t n) {
    return s.size() > n ? s.substr(0, n) : s;
}

// The file's content, or a ReadFailed outcome when it exists but cannot be
// read; nullopt content without failure when it does not exist.
struct TReadResult {
    std::optional<Bytes> Content;
    TStoreOutcome Outcome;
};
// A missing file gives empty content and a default outcome. Only a file that exists but cannot be
// read gives ReadFailed with its path, which callers pass to CollectFailure.
TReadResult ReadIfExists(IFileSystem& fs, const std::string& path) {
    if (!fs.Exists(path))
        return {};
    auto content = fs.ReadAll(path);
    if (!content)
        return {std::nullopt, {TStoreOutcomeKind::ReadFailed, path, {}}};
    return {std::move(content), {}};
}

} // namespace

// The file name is the module's number text followed by "." and "cfg", joined onto configDir.
std::string PerModuleFilePath(const std::string& configDir, const TModuleIdentity& id) {
    return PathJoin(configDir, ModuleNumber(id) + "." + kConfigFileExtension);
}

// Labels and terminal names share the index r, so label r is reported under terminal name r. Model
// text and module name are cut to one byte less than their field constants.
TConfigFileRec BuildConfigRecord(const TSaveRequest& request, const ITranslator& tr,
                                 std::vector<std::string>& lossy) {
    TConfigFileRec rec;
    rec.Channels = request.Channels;
    rec.ModelText = Cut(request.Model.Identity.ModelText, kConfigModelTextField - 1);
    rec.ModuleName = Cut(request.Model.Identity.ModuleName, kConfigModuleNameField - 1);
    for (int r = 0; r < kWireLabelCount; ++r) {
        bool lost = false;
        // Each label is first cut to kWireLabelMaxLen characters and then converted. lost is set
        // when a character has no single-byte form.
        rec.Labels[r] = Utf8ToAnsi(Utf8Left(request.Labels[r], kWireLabelMaxLen), &lost);
        if (lost)
            lossy.push_back(tr.Translate("Beschriftung") + " " + request.TerminalNames[r]);
    }
    return rec;
}

// The channel-0 fix is applied to the editor's own channels before they are copied into the
// request, so the editor keeps the fixed values as well. The labels come from the wiring grid, and
// the terminal names from lblCon.
TConfigFileRec BuildConfigRecord(TConfigurator& c, std::vector<std::string>& lossy) {
    FixChannel0Mode(c.EditModel().Channels);
    const TSaveRequest request{c.Model, c.Model.Channels, c.View.sgWireLabel, c.View.lblCon};
    return BuildConfigRecord(request, *c.Tr, lossy);
}

std::string ConfigNameText(const TConfigFileRec& rec) {
    return AnsiToUtf8(rec.ModuleName);
}

// c, fs and dialogs are held by reference and must outlive this object.
TConfigFiles::TConfigFiles(TConfigurator& c, IFileSystem& fs, IFileDialogs& dialogs,
                           std::function<std::string()> configDir)
    : m_c(c), m_fs(fs), m_dialogs(dialogs), m_configDir(std::move(configDir)) {}

void TConfigFiles::Report(const TFileReport& report) {
    if (!report.Empty() && OnReport)
        OnReport(report);
}

// The directory comes from m_configDir at each call, and the filter text is translated per call.
TFileDialogRequest TConfigFiles::DialogRequest(const std::string& fileName) const {
    TFileDialogRequest r;
    r.Filter = m_c.T("Konfigurationsdatei") + " (*." + kConfigFileExtension + ")";
    r.DefaultSuffix = kConfigFileExtension;
    r.Dir = m_configDir();
    r.FileName = fileName;
    return r;
}

// rec is taken by value because FileName is set here before encoding.
void TConfigFiles::SaveConfigFile(TConfigFileRec rec, const std::string& path,
                                  std::vector<std::string> lossy) {
    TFileReport report;
    report.LossyFields = std::move(lossy);
    // Paths are UTF-8; the record holds single-byte text (never read back).
    rec.FileName = Cut(Utf8ToAnsi(FileNameOf(path)), kConfigFileNameCapacity);
    const TStoreOutcome written = WriteStoreFile(m_fs, path, EncodeConfigFile(rec));
    if (written.Failed()) {
        // The description belongs to the configuration: without the one,
        // the other is not written either.
        report.Failures.push_back(written);
        Report(report);
        return;
    }
    bool lost = false;
    // The description is encoded from the model, not from rec. A character without a single-byte
    // form adds the translated field name to the report.
    const Bytes description = EncodeDescription(m_c.Model.Description, &lost);
    if (lost)
        report.LossyFields.push_back(m_c.T("Beschreibung"));
    // The description path is derived from the configuration path, and its failure is added to the
    // report after the configuration was written.
    CollectFailure(report.Failures, WriteStoreFile(m_fs, DescriptionFilePath(path), description));
    Report(report);
}

// Without an identified module there is no per-module path, so nothing is saved and nothing is
// reported.
void TConfigFiles::mnCfgSaveClick() {
    if (!m_c.Flags.ModuleIdentified)
        return;
    std::vector<std::string> lossy;
    TConfigFileRec rec = BuildConfigRecord(m_c, lossy);
    SaveConfigFile(std::move(rec), PerModuleFilePath(m_configDir(), m_c.Model.Identity),
                   std::move(lossy));
}

void TConfigFiles::mnCfgSaveAsClick() {
    std::vector<std::string> lossy;
    // The record, including the channel-0 fix in the editor, is built before the dialog, so it is
    // built even when the dialog is cancelled.
    TConfigFileRec rec = BuildConfigRecord(m_c, lossy);
    if (m_c.CurrentConfigName.empty())
        m_c.SetCurrentConfigName(kDefaultConfigName);
    TFileDialogRequest request = DialogRequest(m_c.CurrentConfigName);
    request.Title = m_c.T("Konfiguration speichern");
    const auto path = m_dialogs.ChooseSaveFile(request);
    if (!path)
        return;
    SaveConfigFile(std::move(rec), *path, std::move(lossy));
}

void TConfigFiles::mnCfgLoadClick() {
    // An empty file name leaves the dialog's name field blank.
    const auto path = m_dialogs.ChooseOpenFile(DialogRequest({}));
    if (path)
        LoadConfigFile(*path);
}

void TConfigFiles::LoadConfigFile(const std::string& path) {
    TFileReport report;
    const auto size = m_fs.Size(path);
    // A size that cannot be read counts as a wrong length, so such a file is treated like one of
    // another length.
    const bool isConfig = size && *size == kConfigFileSize;
    TConfigFileRec rec = DefaultConfigFileRec();
    if (isConfig) {
        auto content = m_fs.ReadAll(path);
        // Content that cannot be read and content that does not decode both end in the same
        // ReadFailed report.
        auto decoded = content ? DecodeConfigFile(*content) : std::nullopt;
        if (!decoded) {
            // Nothing changes when the file cannot be read: the editor keeps
            // what the user has.
            report.Failures.push_back({TStoreOutcomeKind::ReadFailed, path, {}});
            Report(report);
            return;
        }
        rec = std::move(*decoded);
        // Only the model's labels are set here; the wiring grid in the view is not changed.
        for (int r = 0; r < kWireLabelCount; ++r)
            m_c.EditModel().WireLabels[r] = rec.Labels[r];
    }
    // A file of another length is not read: the editor gets an empty
    // configuration, and the file is not touched.
    m_c.SetCurrentConfigName(FileNameOf(path));
    FixChannel0Mode(rec.Channels);
    m_c.EditModel().Channels = rec.Channels;
    // The interval list shows the loaded interval: the write sends channel 1
    // with the list's interval, and a loaded configuration goes to the module
    // as the file holds it. One outside the list leaves the list as it is.
    if (rec.Channels[1].Extra() < kAutoMsgIntervals.size())
        m_c.View.lbAMIntervallIndex = rec.Channels[1].Extra();
    // Every channel is normalised after the whole block is copied in.
    for (int i = 0; i < kChannelCount; ++i)
        m_c.EditModel().NormaliseChannel(i);
    m_c.Hooks->RefreshAllChannelPanels(m_c);
    // Without an identified module, the module-side channels follow the loaded ones before the
    // changed state is updated.
    if (!m_c.Flags.ModuleIdentified)
        m_c.EditModel().ModuleChannels = m_c.Model.Channels;
    UpdateChangedState(m_c);

    m_c.EditModel().Identity.ModelText = rec.ModelText;
    m_c.EditModel().Identity.ModuleName = rec.ModuleName;
    // The file holds no ID or serial, so the labels that show them are cleared rather than left
    // showing another module.
    m_c.View.lblModulID.clear();
    m_c.View.lblModulSerial.clear();
    m_c.View.edModulCustomID = ConfigNameText(rec);

    // Cleared first, so a configuration without a description file ends with an empty description.
    // A description that cannot be read is reported, but the loaded configuration stays.
    m_c.EditModel().Description.clear();
    const auto description = ReadIfExists(m_fs, DescriptionFilePath(path));
    CollectFailure(report.Failures, description.Outcome);
    if (description.Content)
        m_c.EditModel().Description = DecodeDescription(*description.Content);
    Report(report);
}

// Resets name, identity fields, channels, panels, wire labels and description. It does not touch
// any file and reports nothing.
void TConfigFiles::mnCfgNewClick() {
    m_c.SetCurrentConfigName({});
    m_c.View.lblModulID.clear();
    m_c.View.lblModulSerial.clear();
    m_c.View.edModulCustomID.clear();
    m_c.EditModel().Channels = DefaultChannelBlock();
    m_c.Hooks->ResetChannelPanels(m_c);
    UpdateChangedState(m_c);
    m_c.View.sgWireLabel = m_c.DefaultWireLabels;
    m_c.View.lblWire = m_c.DefaultWireLabels;
    m_c.EditModel().Description.clear();
}

// Unlike LoadConfigFile, this does not clear the description first, so an absent description file
// leaves the current one in place.
void TConfigFiles::LoadModuleSideFiles() {
    TFileReport report;
    const std::string path = PerModuleFilePath(m_configDir(), m_c.Model.Identity);
    const auto file = ReadIfExists(m_fs, path);
    CollectFailure(report.Failures, file.Outcome);
    // A file shorter than a record is ignored; the labels stay as they are.
    if (const auto rec = file.Content ? DecodeConfigFilePrefix(*file.Content) : std::nullopt) {
        for (int r = 0; r < kWireLabelCount; ++r) {
            m_c.EditModel().WireLabels[r] = rec->Labels[r];
            m_c.View.sgWireLabel[r] = AnsiToUtf8(rec->Labels[r]);
            m_c.View.lblWire[r] = m_c.View.sgWireLabel[r];
        }
    }
    const auto description = ReadIfExists(m_fs, DescriptionFilePath(path));
    CollectFailure(report.Failures, description.Outcome);
    if (description.Content)
        m_c.EditModel().Description = DecodeDescription(*description.Content);
    Report(report);
}

} // namespace klv
