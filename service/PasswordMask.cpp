#include "PasswordMask.hpp"

#include <boost/json.hpp>

#include "JsonText.hpp"

namespace com::tavolab {
namespace {

constexpr const char* kTerminals = "Terminals";
constexpr const char* kPassword = "DefaultPassword";

boost::json::array* terminalsOf(boost::json::value& config) {
    auto* root = config.if_object();
    if (root == nullptr) {
        return nullptr;
    }
    auto it = root->find(kTerminals);
    return it == root->end() ? nullptr : it->value().if_array();
}

boost::json::string* passwordOf(boost::json::value& entry) {
    auto* object = entry.if_object();
    if (object == nullptr) {
        return nullptr;
    }
    auto it = object->find(kPassword);
    return it == object->end() ? nullptr : it->value().if_string();
}

const boost::json::value* indexOf(const boost::json::value& entry) {
    const auto* object = entry.if_object();
    return object == nullptr ? nullptr : object->if_contains("index");
}

}  // namespace

bool maskPasswords(boost::json::value& config) {
    bool changed = false;
    if (auto* terminals = terminalsOf(config)) {
        for (auto& entry : *terminals) {
            auto* password = passwordOf(entry);
            if (password != nullptr && !password->empty() && *password != kPasswordMask) {
                *password = kPasswordMask;
                changed = true;
            }
        }
    }
    return changed;
}

bool restoreMaskedPasswords(boost::json::value& config, const boost::json::value& stored) {
    auto* terminals = terminalsOf(config);
    if (terminals == nullptr) {
        return false;
    }
    boost::json::value storedCopy = stored;
    auto* storedTerminals = terminalsOf(storedCopy);
    bool changed = false;
    for (auto& entry : *terminals) {
        auto* password = passwordOf(entry);
        if (password == nullptr || *password != kPasswordMask) {
            continue;
        }
        boost::json::string kept;
        const auto* index = indexOf(entry);
        if (storedTerminals != nullptr && index != nullptr) {
            for (auto& old : *storedTerminals) {
                const auto* oldIndex = indexOf(old);
                const auto* oldPassword = passwordOf(old);
                if (oldIndex != nullptr && *oldIndex == *index && oldPassword != nullptr) {
                    kept = *oldPassword;
                }
            }
        }
        *password = kept;
        changed = true;
    }
    return changed;
}

std::optional<std::string> duplicateWorkplaceKey(const std::string& text) {
    return firstDuplicateKey(text, [](const JsonPath& path) { return path.empty() || path.front() == kTerminals; });
}

}  // namespace com::tavolab
