// The File menu's operations on the configuration: "Neu", "Laden",
// "Speichern", "Speichern als .." and the reading of a module's own file
// when it has been identified.
//
// A save builds the record from the model and the wiring grid, writes the
// configuration file and then the description file beside it; each is
// replaced as a whole, so a failed write leaves the old file as it was. The
// window reports what went wrong (files and reasons, and the fields whose
// characters have no single-byte form and were written as '?').
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "files/config_file.h"
#include "files/store_outcome.h"
#include "ports/file_dialogs.h"
#include "ports/file_system.h"
#include "protocol/configurator.h"

namespace klv {

inline constexpr char kDefaultConfigName[] = "klv00001.cfg";
inline constexpr char kConfigFileExtension[] = "cfg";

// What the window tells the user after a file operation.
struct TFileReport {
    std::vector<TStoreOutcome> Failures;
    // Display names of the fields that lost characters, in record order.
    std::vector<std::string> LossyFields;

    bool Empty() const { return Failures.empty() && LossyFields.empty(); }
};

// The per-module file of a module: ConfigDir, its module number, ".cfg".
std::string PerModuleFilePath(const std::string& configDir, const TModuleIdentity& id);

// What a configuration file is made of: the module model whose identity
// (model text, name) and side data the file keeps, the channels to keep (the
// editor's, or those the module holds), the 36 terminal labels (UTF-8) and the
// terminal names by which a label that lost characters is reported.
struct TSaveRequest {
    const TModuleConfig& Model;
    TChannelBlock Channels{};
    std::array<std::string, kWireLabelCount> Labels{};
    std::array<std::string, kWireLabelCount> TerminalNames{};
};

// The record a save writes. Labels are cut to kWireLabelMaxLen characters;
// the names of labels that lost characters are added to lossy.
TConfigFileRec BuildConfigRecord(const TSaveRequest& request, const ITranslator& tr,
                                 std::vector<std::string>& lossy);
// The editor's request: its channels (channel 0's automatic message mode
// above its range is set to 0 in them first) and the wiring grid's labels.
TConfigFileRec BuildConfigRecord(TConfigurator& c, std::vector<std::string>& lossy);
// The name field's text for a record's module name.
std::string ConfigNameText(const TConfigFileRec& rec);

class TConfigFiles {
  public:
    TConfigFiles(TConfigurator& c, IFileSystem& fs, IFileDialogs& dialogs,
                 std::function<std::string()> configDir);

    // Called with what an operation has to report; nothing when all went well.
    std::function<void(const TFileReport&)> OnReport;

    void mnCfgNewClick();
    void mnCfgLoadClick();
    void mnCfgSaveClick();
    void mnCfgSaveAsClick();
    // A module was identified: its labels and description from its file.
    void LoadModuleSideFiles();

    // "Laden" of a chosen path, after the dialog.
    void LoadConfigFile(const std::string& path);
    // Writes rec and the description to path and its description file.
    void SaveConfigFile(TConfigFileRec rec, const std::string& path,
                        std::vector<std::string> lossy);

    TFileDialogRequest DialogRequest(const std::string& fileName) const;

  private:
    void Report(const TFileReport& report);

    TConfigurator& m_c;
    IFileSystem& m_fs;
    IFileDialogs& m_dialogs;
    std::function<std::string()> m_configDir;
};

} // namespace klv
