/*
 * Builds JSON text in one string as the calls arrive. Each Begin pushes a level onto m_first and
 * each End pops it, and Key writes the separating comma and the quoted key before every value.
 * Callers must pair Begin and End calls and give keys only inside objects; the writer checks
 * neither.
 */
#include "ctl/json_writer.h"

#include <cstdio>

namespace klv::ctl {

std::string JsonQuote(std::string_view utf8) {
    std::string out = "\"";
    for (const char ch : utf8) {
        const auto u = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20 || u == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", u);
                out += buf;
            } else {
                out.push_back(ch);
            }
        }
    }
    out.push_back('"');
    return out;
}

void TJsonWriter::Key(std::string_view key) {
    // With no open level no comma is written; inside a level the first value clears the flag and
    // every later one gets a comma before it.
    if (!m_first.empty()) {
        if (!m_first.back())
            m_out.push_back(',');
        m_first.back() = false;
    }
    // An empty key writes nothing, which is how array elements and the top object are written.
    if (!key.empty()) {
        m_out += JsonQuote(key);
        m_out.push_back(':');
    }
}

TJsonWriter& TJsonWriter::BeginObject(std::string_view key) {
    Key(key);
    m_out.push_back('{');
    m_first.push_back(true);
    return *this;
}

TJsonWriter& TJsonWriter::EndObject() {
    m_out.push_back('}');
    m_first.pop_back();
    return *this;
}

TJsonWriter& TJsonWriter::BeginArray(std::string_view key) {
    Key(key);
    m_out.push_back('[');
    m_first.push_back(true);
    return *this;
}

TJsonWriter& TJsonWriter::EndArray() {
    m_out.push_back(']');
    m_first.pop_back();
    return *this;
}

TJsonWriter& TJsonWriter::String(std::string_view key, std::string_view value) {
    Key(key);
    m_out += JsonQuote(value);
    return *this;
}

TJsonWriter& TJsonWriter::Number(std::string_view key, std::int64_t value) {
    Key(key);
    m_out += std::to_string(value);
    return *this;
}

TJsonWriter& TJsonWriter::Decimal(std::string_view key, int tenths) {
    Key(key);
    // The whole part and the tenth digit come from division and remainder by 10, e.g. 25 gives 2.5
    // and 7 gives 0.7.
    m_out += std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    return *this;
}

TJsonWriter& TJsonWriter::Bool(std::string_view key, bool value) {
    Key(key);
    m_out += value ? "true" : "false";
    return *this;
}

} // namespace klv::ctl
