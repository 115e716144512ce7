// The JSON export of a report (part of Report).
#include <nlohmann/json.hpp>

#include "Base/Utf8.h"
#include "Reporting/InternetDate.h"
#include "Reporting/Report.h"

namespace pelx {

namespace {

using Json = nlohmann::json;

Json textList(const std::vector<std::string>& texts) {
    Json list = Json::array();
    for (const std::string& text : texts) list.push_back(repairedUtf8(text));
    return list;
}

Json textTable(const std::vector<std::vector<std::string>>& table) {
    Json list = Json::array();
    for (const auto& texts : table) list.push_back(textList(texts));
    return list;
}

Json sectionJson(const ReportSection& section) {
    // nlohmann's object keeps its keys sorted by byte order, which is the order written.
    Json object = {{"title", repairedUtf8(section.title)},
                   {"facts", textTable(section.facts)},
                   {"headers", textList(section.headers)},
                   {"rows", textTable(section.rows)}};
    if (section.note) object["note"] = repairedUtf8(*section.note);
    return object;
}

} // namespace

std::string Report::json() const {
    Json list = Json::array();
    for (const ReportSection& section : sections) list.push_back(sectionJson(section));
    const Json object = {{"title", repairedUtf8(title)}, {"generated", internetDateTime(generated)},
                         {"scope", repairedUtf8(scope)}, {"limitations", textList(limitations)},
                         {"sections", std::move(list)},  {"appVersion", repairedUtf8(appVersion)}};
    // Every text is valid UTF-8 by now; replacing keeps a surprise from ever throwing.
    return object.dump(2, ' ', false, Json::error_handler_t::replace);
}

} // namespace pelx
