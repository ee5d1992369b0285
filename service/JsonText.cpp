#include "JsonText.hpp"

#include <stdexcept>

#include <boost/json/parse.hpp>

namespace com::tavolab {

boost::json::value parseStrictJson(const std::string& text) {
    boost::json::parse_options options;
    options.max_depth = 32;
    options.allow_comments = false;
    options.allow_trailing_commas = false;
    options.allow_invalid_utf8 = false;
    boost::system::error_code ec;
    boost::json::value value = boost::json::parse(text, ec, {}, options);
    if (ec) {
        throw std::runtime_error(ec.message());
    }
    return value;
}

}  // namespace com::tavolab
