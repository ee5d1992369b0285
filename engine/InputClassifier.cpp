#include "InputClassifier.hpp"

#include <boost/regex.hpp>
#include <cstring>

bool isInputEventPath(const std::string& syspath) {
    static const boost::regex eventNode(R"(/event[0-9]+$)");
    return boost::regex_search(syspath, eventNode);
}

InputKind classifyInput(const char* keyboardProperty, const char* mouseProperty) {
    if (keyboardProperty && std::strchr(keyboardProperty, '1')) {
        return InputKind::Keyboard;
    }
    if (mouseProperty && std::strchr(mouseProperty, '1')) {
        return InputKind::Mouse;
    }
    return InputKind::None;
}
