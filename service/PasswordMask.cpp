#include "PasswordMask.hpp"

#include <utility>

#include <boost/json.hpp>

#include "JsonText.hpp"

namespace com::tavolab {
namespace {

constexpr const char* kTerminals = "Terminals";
constexpr const char* kPassword = "DefaultPassword";

const boost::json::array* terminalsOf(const boost::json::value& config) {
    const auto* root = config.if_object();
    const auto* terminals = root == nullptr ? nullptr : root->if_contains(kTerminals);
    return terminals == nullptr ? nullptr : terminals->if_array();
}

boost::json::array* terminalsOf(boost::json::value& config) {
    return const_cast<boost::json::array*>(terminalsOf(std::as_const(config)));
}

const boost::json::value* passwordOf(const boost::json::value& entry) {
    const auto* object = entry.if_object();
    return object == nullptr ? nullptr : object->if_contains(kPassword);
}

boost::json::value* passwordOf(boost::json::value& entry) {
    return const_cast<boost::json::value*>(passwordOf(std::as_const(entry)));
}

// Whatever its type: an administrator may store a password as an array or
// an object (or a PIN as a number), and any of them must stay unread.
// Nothing at all is an empty text, array or object, or null.
bool holdsAPassword(const boost::json::value& password) {
    switch (password.kind()) {
        case boost::json::kind::null:
            return false;
        case boost::json::kind::string:
            return !password.get_string().empty();
        case boost::json::kind::array:
            return !password.get_array().empty();
        case boost::json::kind::object:
            return !password.get_object().empty();
        default:
            return true;
    }
}

bool isMask(const boost::json::value& password) {
    const auto* text = password.if_string();
    return text != nullptr && *text == kPasswordMask;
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
            // Always the text: the engine and the control program read the
            // password as one, and send the mask back for "unchanged".
            if (password != nullptr && holdsAPassword(*password) && !isMask(*password)) {
                *password = kPasswordMask;
                changed = true;
            }
        }
    }
    return changed;
}

bool clearPasswords(boost::json::value& config) {
    bool changed = false;
    if (auto* terminals = terminalsOf(config)) {
        for (auto& entry : *terminals) {
            auto* password = passwordOf(entry);
            // The key stays, as the engine writes it: an empty text.
            if (password != nullptr && holdsAPassword(*password)) {
                *password = "";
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
    const auto* storedTerminals = terminalsOf(stored);
    bool changed = false;
    for (auto& entry : *terminals) {
        auto* password = passwordOf(entry);
        if (password == nullptr || !isMask(*password)) {
            continue;
        }
        // Of whatever type it was stored.
        boost::json::value kept = "";
        const auto* index = indexOf(entry);
        if (storedTerminals != nullptr && index != nullptr) {
            for (const auto& old : *storedTerminals) {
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
