// The translation port.
#pragma once

#include <string>
#include <string_view>

namespace klv {

// The translation layer as the core sees it: a message id (the German text)
// in, the display text out.
class ITranslator {
  public:
    virtual ~ITranslator() = default;
    virtual std::string Translate(std::string_view id) const = 0;
};

class IdentityTranslator final : public ITranslator {
  public:
    std::string Translate(std::string_view id) const override { return std::string(id); }
};

} // namespace klv
