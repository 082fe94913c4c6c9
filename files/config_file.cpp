/*
 * Packs the configuration record into its fixed byte layout and reads it back, and converts the
 * plain-text description between UTF-8 with '\n' and Windows-1252 with CR LF. Encoding starts from
 * an all-zero buffer and writes each field at its offset, so unwritten bytes and the ends of texts
 * stay zero. Decoding reads the same offsets: length-prefixed fields through their length byte,
 * NUL-terminated fields up to the first zero. The two path helpers split only at '/'.
 */
#include "files/config_file.h"

#include <algorithm>

#include "core/ansi_text.h"

namespace klv {

namespace {

void PutShortString(Bytes& out, std::size_t offset, std::string_view text, std::size_t capacity,
                    std::size_t maxLen) {
    // The length byte records the text cut to both limits. For labels, capacity 22 and maxLen 20
    // give at most 20, so a 25-character label is written as 20 characters.
    const std::size_t len = std::min({text.size(), capacity, maxLen});
    out[offset] = static_cast<char>(len);
    std::copy_n(text.begin(), len, out.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}

std::string GetShortString(std::string_view in, std::size_t offset, std::size_t capacity) {
    // The stored length byte is used only up to capacity, so a length byte of 200 in a label field
    // reads 22 characters.
    const std::size_t len = std::min<std::size_t>(static_cast<std::uint8_t>(in[offset]), capacity);
    return std::string(in.substr(offset + 1, len));
}

// size - 1 characters at most, so that a NUL always ends the field.
void PutCharArray(Bytes& out, std::size_t offset, std::string_view text, std::size_t size) {
    // The last byte of the field is never written and keeps the zero of the prefilled buffer.
    const std::size_t len = std::min(text.size(), size - 1);
    std::copy_n(text.begin(), len, out.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::string GetCharArray(std::string_view in, std::size_t offset, std::size_t size) {
    const std::string_view field = in.substr(offset, size);
    // A field without a NUL is read in full.
    return std::string(field.substr(0, field.find('\0')));
}

} // namespace

TConfigFileRec DefaultConfigFileRec() {
    return TConfigFileRec{};
}

Bytes EncodeConfigFile(const TConfigFileRec& rec) {
    Bytes out(kConfigFileSize, '\0');
    PutShortString(out, 0, rec.FileName, kConfigFileNameCapacity, kConfigFileNameCapacity);
    PutCharArray(out, kConfigModelTextOffset, rec.ModelText, kConfigModelTextField);
    PutCharArray(out, kConfigModuleNameOffset, rec.ModuleName, kConfigModuleNameField);
    const Bytes block = BlockToBytes(rec.Channels);
    // The channel block goes in as BlockToBytes produces it, at offset 93.
    std::copy(block.begin(), block.end(), out.begin() + kConfigChannelsOffset);
    for (int r = 0; r < kWireLabelCount; ++r)
        PutShortString(
            out, static_cast<std::size_t>(kConfigLabelsOffset + r * (1 + kConfigLabelCapacity)),
            rec.Labels[r], kConfigLabelCapacity, kConfigLabelMaxLen);
    return out;
}

std::optional<TConfigFileRec> DecodeConfigFilePrefix(std::string_view bytes) {
    // Bytes after the first record are ignored here; DecodeConfigFile rejects them by requiring
    // the exact size.
    if (bytes.size() < static_cast<std::size_t>(kConfigFileSize))
        return std::nullopt;
    TConfigFileRec rec;
    rec.FileName = GetShortString(bytes, 0, kConfigFileNameCapacity);
    rec.ModelText = GetCharArray(bytes, kConfigModelTextOffset, kConfigModelTextField);
    rec.ModuleName = GetCharArray(bytes, kConfigModuleNameOffset, kConfigModuleNameField);
    rec.Channels = BlockFromBytes(bytes.substr(kConfigChannelsOffset, kChannelBlockSize));
    // A label longer than the field allows (a file from elsewhere) is cut to
    // what the grid can hold.
    for (int r = 0; r < kWireLabelCount; ++r) {
        std::string label = GetShortString(
            bytes, static_cast<std::size_t>(kConfigLabelsOffset + r * (1 + kConfigLabelCapacity)),
            kConfigLabelCapacity);
        if (label.size() > static_cast<std::size_t>(kConfigLabelMaxLen))
            label.resize(kConfigLabelMaxLen);
        rec.Labels[r] = std::move(label);
    }
    return rec;
}

std::optional<TConfigFileRec> DecodeConfigFile(std::string_view bytes) {
    if (bytes.size() != static_cast<std::size_t>(kConfigFileSize))
        return std::nullopt;
    return DecodeConfigFilePrefix(bytes);
}

std::string FileNameOf(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string DescriptionFilePath(std::string_view configPath) {
    const auto slash = configPath.find_last_of('/');
    const auto dot = configPath.find_last_of('.');
    const bool hasExtension =
        dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    return std::string(hasExtension ? configPath.substr(0, dot) : configPath) + ".txt";
}

Bytes EncodeDescription(std::string_view utf8, bool* lost) {
    // Every line, the last one included, ends with CR LF; a text ending in a
    // line end has an empty last line.
    Bytes out;
    // An empty text gives an empty file, not a lone CR LF.
    if (utf8.empty())
        return out;
    std::size_t start = 0;
    for (;;) {
        const auto end = utf8.find('\n', start);
        out += Utf8ToAnsi(utf8.substr(start, end == std::string_view::npos ? std::string_view::npos
                                                                           : end - start),
                          lost);
        // "a\nb" becomes "a\r\nb\r\n", and "a\n" becomes "a\r\n\r\n".
        out += "\r\n";
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return out;
}

std::string DecodeDescription(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            text.push_back('\n');
            // A CR followed by LF is one line end. A lone CR is one too, and a lone LF is copied
            // as it is.
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            text.push_back(bytes[i]);
        }
    }
    // Only one trailing line end is dropped: "a\r\n\r\n" gives "a\n", the text that encodes to it.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    // The Windows-1252 conversion runs after line ends are handled, on the text with '\n'
    // separators.
    return AnsiToUtf8(text);
}

} // namespace klv
