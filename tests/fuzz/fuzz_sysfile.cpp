// DecodeSysFile on any bytes. Besides the input as it is (almost always the
// wrong size), the input cut or padded to the record size is decoded, so that
// every run reaches the field decoding.
#include "files/sysfile.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void CheckRecord(const klv::TSysFileRec& rec) {
    for (const std::string& label : rec.SavedLabels)
        FUZZ_CHECK(label.size() <= static_cast<std::size_t>(klv::kSavedLabelCapacity));
    const klv::Bytes encoded = klv::EncodeSysFile(rec);
    FUZZ_CHECK(encoded.size() == static_cast<std::size_t>(klv::kSysFileSize));
    const auto again = klv::DecodeSysFile(encoded);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == rec);                         // decode(encode(decode(x))) == decode(x)
    FUZZ_CHECK(klv::EncodeSysFile(*again) == encoded); // and the encoding is stable

    klv::TChannelBlock block = rec.Channels;
    klv::FixChannel0Mode(block);
    FUZZ_CHECK(block[0].Extra() < klv::kAutoMsgModeCount);
    for (int i = 1; i < klv::kChannelCount; ++i)
        FUZZ_CHECK(block[i] == rec.Channels[i]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    const auto rec = klv::DecodeSysFile(input);
    FUZZ_CHECK(rec.has_value() == (size == static_cast<std::size_t>(klv::kSysFileSize)));
    if (rec)
        CheckRecord(*rec);

    std::string sized = input;
    sized.resize(static_cast<std::size_t>(klv::kSysFileSize), '\0');
    const auto padded = klv::DecodeSysFile(sized);
    FUZZ_CHECK(padded.has_value());
    CheckRecord(*padded);
    return 0;
}
