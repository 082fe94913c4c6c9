// chmpin IN.chm OUT.chm FOLDER: writes the help file IN, as chmcmd compiled
// it in FOLDER, anew as OUT so that the same sources give the same bytes
// from any folder:
//
// - chmcmd stores the context map's topics as absolute paths of the build
//   machine ("FOLDER/start.html"); OUT holds the paths inside the file
//   ("start.html"), which every viewer resolves;
// - the compile time in the file header and in #SYSTEM becomes the time of
//   SOURCE_DATE_EPOCH (seconds since 1970), 0 without it.
//
// chmcmd compresses the topics together with the map, so the map cannot be
// mended in place: OUT keeps every object of IN, uncompressed, in one
// section, with a one-chunk directory. chmlib reads the objects; the
// container is written here.
#include <chm_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::string;

struct TObject {
    std::string Name;
    Bytes Data;
};

constexpr std::size_t kItsfLength = 0x60;
constexpr std::size_t kSection0Length = 0x18;
constexpr std::size_t kItspLength = 0x54;
constexpr std::size_t kChunkSize = 0x1000;
constexpr std::size_t kPmglHeader = 0x14;
constexpr int kQuickRefEvery = 5; // 1 + (1 << density 2)

int Fail(const std::string& text) {
    std::fprintf(stderr, "chmpin: %s\n", text.c_str());
    return 1;
}

std::uint32_t U32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}
void PutLe(Bytes& b, std::size_t at, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void AppendLe(Bytes& b, std::uint64_t v, int n) {
    b.resize(b.size() + static_cast<std::size_t>(n));
    PutLe(b, b.size() - static_cast<std::size_t>(n), v, n);
}
// The directory's numbers: 7 bits a byte, most significant first.
void AppendEncInt(Bytes& b, std::uint64_t v) {
    char groups[10];
    int n = 0;
    do {
        groups[n++] = static_cast<char>(v & 0x7F);
        v >>= 7;
    } while (v != 0);
    while (n-- > 0)
        b.push_back(static_cast<char>(groups[n] | (n > 0 ? 0x80 : 0)));
}

int Collect(chmFile* h, chmUnitInfo* ui, void* context) {
    auto& objects = *static_cast<std::vector<TObject>*>(context);
    TObject o{ui->path, {}};
    o.Data.resize(static_cast<std::size_t>(ui->length));
    if (ui->length > 0 &&
        chm_retrieve_object(h, ui, reinterpret_cast<unsigned char*>(o.Data.data()), 0,
                            static_cast<LONGINT64>(ui->length)) !=
            static_cast<LONGINT64>(ui->length))
        return CHM_ENUMERATOR_FAILURE;
    objects.push_back(std::move(o));
    return CHM_ENUMERATOR_CONTINUE;
}

// #STRINGS without the folder in front of the map's topics; #IVB's offsets
// follow the shortened strings. False when #IVB points outside #STRINGS.
bool RelativeContextMap(Bytes& ivb, Bytes& strings, const std::vector<std::string>& folders) {
    Bytes out(1, '\0');
    std::map<std::uint32_t, std::uint32_t> moved;
    std::size_t at = 1;
    while (at < strings.size()) {
        const std::size_t end = strings.find('\0', at);
        std::string s = strings.substr(at, end == Bytes::npos ? Bytes::npos : end - at);
        for (const std::string& folder : folders)
            if (s.compare(0, folder.size(), folder) == 0) {
                s.erase(0, folder.size());
                break;
            }
        moved[static_cast<std::uint32_t>(at)] = static_cast<std::uint32_t>(out.size());
        out += s;
        out.push_back('\0');
        at = end == Bytes::npos ? strings.size() : end + 1;
    }
    if (ivb.size() < 4)
        return ivb.empty();
    const std::size_t pairsEnd = std::min<std::size_t>(4 + U32(ivb, 0), ivb.size());
    for (std::size_t p = 4; p + 8 <= pairsEnd; p += 8) {
        const auto it = moved.find(U32(ivb, p + 4));
        if (it == moved.end())
            return false;
        PutLe(ivb, p + 4, it->second, 4);
    }
    strings = std::move(out);
    return true;
}

// #SYSTEM: the entry with code 10 holds the compile time as a 32-bit value.
void PinSystemTime(Bytes& system, std::uint32_t time) {
    std::size_t at = 4;
    while (at + 4 <= system.size()) {
        const std::uint16_t code = U16(system, at);
        const std::uint16_t length = U16(system, at + 2);
        at += 4;
        if (system.size() - at < length)
            return;
        if (code == 10 && length >= 4)
            PutLe(system, at, time, 4);
        at += length;
    }
}

// One PMGL chunk with every entry; false when they do not fit.
bool DirectoryChunk(const std::vector<TObject>& objects, const std::vector<std::uint64_t>& offsets,
                    Bytes& chunk) {
    Bytes entries;
    std::vector<std::uint16_t> quickRefs;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (i > 0 && i % kQuickRefEvery == 0)
            quickRefs.push_back(static_cast<std::uint16_t>(entries.size()));
        AppendEncInt(entries, objects[i].Name.size());
        entries += objects[i].Name;
        AppendEncInt(entries, 0); // section 0: uncompressed
        AppendEncInt(entries, objects[i].Data.empty() ? 0 : offsets[i]);
        AppendEncInt(entries, objects[i].Data.size());
    }
    const std::size_t tail = 2 * quickRefs.size() + 2;
    if (kPmglHeader + entries.size() + tail > kChunkSize)
        return false;
    chunk.assign(kChunkSize, '\0');
    chunk.replace(0, 4, "PMGL");
    PutLe(chunk, 4, kChunkSize - kPmglHeader - entries.size(), 4);
    PutLe(chunk, 12, 0xFFFFFFFF, 4); // no previous chunk
    PutLe(chunk, 16, 0xFFFFFFFF, 4); // no next chunk
    chunk.replace(kPmglHeader, entries.size(), entries);
    PutLe(chunk, kChunkSize - 2, objects.size(), 2);
    for (std::size_t k = 0; k < quickRefs.size(); ++k)
        PutLe(chunk, kChunkSize - 4 - 2 * k, quickRefs[k], 2);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        return Fail("usage: chmpin IN.chm OUT.chm FOLDER");
    const std::string in = argv[1];
    const std::string outPath = argv[2];
    // chmcmd expands the folder it runs in as the system names it, without
    // symbolic links; either form may come in front of a topic.
    std::vector<std::string> folders = {argv[3]};
    if (char* real = realpath(argv[3], nullptr)) {
        folders.emplace_back(real);
        std::free(real);
    }
    for (std::string& f : folders)
        if (f.empty() || f.back() != '/')
            f += '/';
    std::uint32_t time = 0;
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"))
        time = static_cast<std::uint32_t>(std::strtoul(epoch, nullptr, 10));

    std::ifstream raw(in, std::ios::binary);
    const Bytes original((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    if (original.size() < kItsfLength + kSection0Length || original.compare(0, 4, "ITSF") != 0)
        return Fail(in + ": no compiled help file");
    const std::uint64_t dirOffset = U32(original, 0x48);
    if (original.size() < dirOffset + kItspLength || original.compare(dirOffset, 4, "ITSP") != 0)
        return Fail(in + ": no directory");

    chmFile* h = chm_open(in.c_str());
    if (!h)
        return Fail(in + ": cannot be read");
    std::vector<TObject> all;
    const int listed = chm_enumerate(h, CHM_ENUMERATE_ALL, Collect, &all);
    chm_close(h);
    if (!listed)
        return Fail(in + ": an object cannot be read");

    // The compressed section goes; what it held is now in section 0.
    std::vector<TObject> objects;
    TObject* ivb = nullptr;
    TObject* strings = nullptr;
    for (TObject& o : all)
        if (o.Name.compare(0, 11, "::DataSpace") != 0)
            objects.push_back(std::move(o));
    for (TObject& o : objects) {
        if (o.Name == "/#IVB")
            ivb = &o;
        else if (o.Name == "/#STRINGS")
            strings = &o;
        else if (o.Name == "/#SYSTEM")
            PinSystemTime(o.Data, time);
    }
    if (ivb && strings && !RelativeContextMap(ivb->Data, strings->Data, folders))
        return Fail(in + ": the context map points outside #STRINGS");
    // The one section this file has, by name.
    Bytes nameList;
    AppendLe(nameList, 0, 2); // length in words, set below
    AppendLe(nameList, 1, 2);
    const std::u16string section = u"Uncompressed";
    AppendLe(nameList, section.size(), 2);
    for (char16_t ch : section)
        AppendLe(nameList, ch, 2);
    AppendLe(nameList, 0, 2);
    PutLe(nameList, 0, nameList.size() / 2, 2);
    objects.push_back({"::DataSpace/NameList", nameList});

    Bytes content;
    std::vector<std::uint64_t> offsets;
    for (const TObject& o : objects) {
        offsets.push_back(content.size());
        content += o.Data;
    }
    Bytes chunk;
    if (!DirectoryChunk(objects, offsets, chunk))
        return Fail(in + ": too many objects for one directory chunk");

    Bytes itsp = original.substr(dirOffset, kItspLength);
    PutLe(itsp, 0x18, 1, 4);          // depth: no index chunk
    PutLe(itsp, 0x1C, 0xFFFFFFFF, 4); // no root index chunk
    PutLe(itsp, 0x20, 0, 4);          // first listing chunk
    PutLe(itsp, 0x24, 0, 4);          // last listing chunk
    PutLe(itsp, 0x2C, 1, 4);          // chunks in all
    const Bytes directory = itsp + chunk;

    Bytes file = original.substr(0, kItsfLength);
    PutLe(file, 0x04, 3, 4);
    for (int i = 0; i < 4; ++i) // the compile time, big-endian
        file[0x10 + static_cast<std::size_t>(i)] = static_cast<char>((time >> (24 - 8 * i)) & 0xFF);
    const std::uint64_t section0At = kItsfLength;
    const std::uint64_t directoryAt = section0At + kSection0Length;
    const std::uint64_t contentAt = directoryAt + directory.size();
    PutLe(file, 0x38, section0At, 8);
    PutLe(file, 0x40, kSection0Length, 8);
    PutLe(file, 0x48, directoryAt, 8);
    PutLe(file, 0x50, directory.size(), 8);
    PutLe(file, 0x58, contentAt, 8);
    Bytes section0(kSection0Length, '\0');
    PutLe(section0, 0, 0x01FE, 4);
    PutLe(section0, 8, contentAt + content.size(), 8);
    file += section0 + directory + content;

    const std::string temporary = outPath + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
        if (!out.flush())
            return Fail("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), outPath.c_str()) != 0)
        return Fail("cannot write " + outPath);
    return 0;
}
