#include "core/module_attr.h"

namespace klv {

const std::vector<TModuleAttributes>& ModuleAttrList() {
    static const std::vector<TModuleAttributes> list = {
        {"KE-20L", "klv_ke20l.jpg", "ke20l_td"}, {"KE-20R", "klv_ke20r.jpg", "ke20r_td"},
        {"KS-20L", "klv_ks20l.jpg", "ks20l_td"}, {"KS-20R", "klv_ks20r.jpg", "ks20r_td"},
        {"KU-20L", "klv_ku20l.jpg", "ku20l_td"}, {"KU-20R", "klv_ku20r.jpg", "ku20r_td"},
        {"KS-21R", "klv_ks21r.jpg", "ks21r_td"},
    };
    return list;
}

const TModuleAttributes* FindModuleAttr(std::string_view modelName) {
    for (const auto& attr : ModuleAttrList())
        if (attr.ModelName == modelName)
            return &attr;
    return nullptr;
}

} // namespace klv
