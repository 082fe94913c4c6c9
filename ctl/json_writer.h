// A small JSON writer for klvctl's --json output: objects, arrays, strings,
// numbers and booleans, written in order into one text. Strings are UTF-8;
// control characters and quotes are escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace klv::ctl {

class TJsonWriter {
  public:
    // Members of an object take a key first; elements of an array take none.
    TJsonWriter& BeginObject(std::string_view key = {});
    TJsonWriter& EndObject();
    TJsonWriter& BeginArray(std::string_view key = {});
    TJsonWriter& EndArray();
    TJsonWriter& String(std::string_view key, std::string_view value);
    TJsonWriter& Number(std::string_view key, std::int64_t value);
    TJsonWriter& Decimal(std::string_view key, int tenths); // 25 -> 2.5
    TJsonWriter& Bool(std::string_view key, bool value);

    const std::string& Text() const { return m_out; }

  private:
    void Key(std::string_view key);

    std::string m_out;
    std::vector<bool> m_first; // per open level: nothing written in it yet
};

std::string JsonQuote(std::string_view utf8);

} // namespace klv::ctl
