// The configuration file and description decoders on any bytes. Besides the
// input as it is (almost always the wrong size), the input cut or padded to
// the record size is decoded, so that every run reaches the fields.
#include "files/config_file.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void CheckRecord(const klv::TConfigFileRec& rec) {
    FUZZ_CHECK(rec.FileName.size() <= static_cast<std::size_t>(klv::kConfigFileNameCapacity));
    FUZZ_CHECK(rec.ModelText.size() <= static_cast<std::size_t>(klv::kConfigModelTextField));
    FUZZ_CHECK(rec.ModuleName.size() <= static_cast<std::size_t>(klv::kConfigModuleNameField));
    for (const std::string& label : rec.Labels)
        FUZZ_CHECK(label.size() <= static_cast<std::size_t>(klv::kConfigLabelMaxLen));
    const klv::Bytes encoded = klv::EncodeConfigFile(rec);
    FUZZ_CHECK(encoded.size() == static_cast<std::size_t>(klv::kConfigFileSize));
    // A full-width character array loses its last byte to the NUL once;
    // after that the record is stable.
    const auto again = klv::DecodeConfigFile(encoded);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->Channels == rec.Channels);
    FUZZ_CHECK(again->Labels == rec.Labels);
    FUZZ_CHECK(klv::EncodeConfigFile(*again) == encoded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    const auto rec = klv::DecodeConfigFile(input);
    FUZZ_CHECK(rec.has_value() == (size == static_cast<std::size_t>(klv::kConfigFileSize)));
    if (rec)
        CheckRecord(*rec);
    std::string sized = input;
    sized.resize(static_cast<std::size_t>(klv::kConfigFileSize), '\0');
    const auto padded = klv::DecodeConfigFile(sized);
    FUZZ_CHECK(padded.has_value());
    CheckRecord(*padded);

    // The description: what is read is written back in the same form and
    // reads the same again.
    const std::string text = klv::DecodeDescription(input);
    bool lost = false;
    const klv::Bytes bytes = klv::EncodeDescription(text, &lost);
    FUZZ_CHECK(!lost); // every byte read has a Windows-1252 form
    FUZZ_CHECK(klv::DecodeDescription(bytes) == text);
    return 0;
}
