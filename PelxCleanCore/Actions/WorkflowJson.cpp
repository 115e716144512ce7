// The saved JSON form of an action (part of Workflow).
#include <limits>
#include <nlohmann/json.hpp>

#include "Actions/Workflow.h"
#include "Actions/WorkflowDecodingError.h"
#include "Base/Utf8.h"

namespace pelx {

namespace {

using Json = nlohmann::json;
using Kind = WorkflowStep::Kind;

/// The key of a step's one value, for the kinds that have one.
const char* valueKey(Kind kind) {
    // A null key makes stepJson write an empty object. stepFrom spells the same keys itself, so a
    // key changed here must change there too, or saved actions stop decoding.
    switch (kind) {
    case Kind::scanFolder:
        return "path";
    case Kind::findDuplicates:
        return "minimumSizeMB";
    case Kind::collectDownloads:
        return "olderThanDays";
    default:
        return nullptr;
    }
}

// Puts the value under the step's case name: a duplicate search with number 1 becomes
// {"findDuplicates":{"minimumSizeMB":1}}, and a review {"review":{}}.
Json stepJson(const WorkflowStep& step) {
    Json value = Json::object();
    if (const char* key = valueKey(step.kind())) {
        if (step.kind() == Kind::scanFolder)
            value[key] = step.path();
        else
            value[key] = step.number();
    }
    return Json{{std::string(rawValue(step.kind())), std::move(value)}};
}

// An empty path stands for the top level, so "" and "id" give "id", while "steps[2]" and "review"
// give "steps[2].review".
std::string joined(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

std::string typeName(const Json& value) { return value.is_number() ? "number" : value.type_name(); }

/// `object[key]`, which must exist and hold `expected` (a JSON type name); else throws.
const Json& member(const Json& object, const std::string& key, const std::string& path, const char* expected,
                   bool (Json::*holds)() const noexcept) {
    // `holds` is one of the library's type tests, so one function serves all the types. A missing
    // key is reported at the path of the object, a wrong type at the path of the key. The
    // reference returned points into `object`, which must outlive it.
    const auto found = object.find(key);
    if (found == object.end())
        throw WorkflowDecodingError(path, "No value associated with key \"" + key + "\".");
    if (!((*found).*holds)())
        throw WorkflowDecodingError(joined(path, key), std::string("Expected to decode ") + expected +
                                                           " but found " + typeName(*found) + " instead.");
    return *found;
}

int64_t integerMember(const Json& object, const std::string& key, const std::string& path) {
    const Json& value = member(object, key, path, "Int", &Json::is_number_integer);
    // The parser stores non-negative integers as unsigned, and they pass is_number_integer too.
    // Without this test 9223372036854775808 would turn into a negative number; 9223372036854775807
    // still fits. A literal too large for 64 bits, or one such as 1.0, is parsed as floating point
    // and already refused by member().
    if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))
        throw WorkflowDecodingError(joined(path, key), "Parsed JSON number does not fit in Int.");
    return value.get<int64_t>();
}

WorkflowStep stepFrom(const Json& object, const std::string& path) {
    if (!object.is_object())
        throw WorkflowDecodingError(path, "Expected to decode Dictionary but found " + typeName(object) +
                                              " instead.");
    std::optional<Kind> kind;
    // Counts only keys that name a kind: {"review":{},"note":1} reads as a review, while
    // {"review":{},"report":{}} counts two and {} none, and both are refused. Past the test below,
    // `kind` therefore holds a value.
    int counted = 0;
    for (const auto& [key, value] : object.items()) {
        if (const auto named = workflowStepKindFromRawValue(key)) {
            kind = named;
            ++counted;
        }
    }
    if (counted != 1) throw WorkflowDecodingError(path, "Invalid number of keys found, expected one.");
    const std::string key(rawValue(*kind));
    // An object is required even for kinds without a value: {"review":null} is refused,
    // {"review":{}} accepted.
    const Json& value = member(object, key, path, "Dictionary", &Json::is_object);
    const std::string valuePath = joined(path, key);
    switch (*kind) {
    case Kind::scanFolder: {
        std::string folder = member(value, "path", valuePath, "String", &Json::is_string).get<std::string>();
        // No file call can take such a path whole: it would act on the part before the NUL.
        if (folder.find('\0') != std::string::npos)
            throw WorkflowDecodingError(joined(valuePath, "path"), "A path cannot hold a NUL character.");
        return WorkflowStep::scanFolder(std::move(folder));
    }
    case Kind::findDuplicates:
        return WorkflowStep::findDuplicates(integerMember(value, "minimumSizeMB", valuePath));
    case Kind::collectCaches:
        return WorkflowStep::collectCaches();
    case Kind::collectDeveloperData:
        return WorkflowStep::collectDeveloperData();
    case Kind::collectDownloads:
        return WorkflowStep::collectDownloads(integerMember(value, "olderThanDays", valuePath));
    case Kind::review:
        return WorkflowStep::review();
    case Kind::moveToTrash:
        return WorkflowStep::moveToTrash();
    case Kind::report:
        return WorkflowStep::report();
    }
    throw WorkflowDecodingError(path, "Unknown step.");
}

} // namespace

std::optional<std::string> Workflow::json() const {
    // Tested before building anything, because dump() throws on text that is not valid UTF-8.
    if (!isValidUtf8(id) || !isValidUtf8(name)) return std::nullopt;
    Json list = Json::array();
    for (const WorkflowStep& step : steps) {
        if (!isValidUtf8(step.path())) return std::nullopt;
        list.push_back(stepJson(step));
    }
    // The library keeps object keys sorted, so the text starts with "builtIn" whatever the order
    // written here.
    return Json{{"id", id}, {"name", name}, {"steps", std::move(list)}, {"builtIn", builtIn}}.dump();
}

Workflow Workflow::decode(std::string_view text) {
    Json object;
    // Turns the parser's exceptions into the one type that callers expect. After this, each
    // conversion follows a type test in member(), which throws that same type.
    try {
        object = Json::parse(text);
    } catch (const Json::exception& error) {
        throw WorkflowDecodingError("", std::string("The given data was not valid JSON: ") + error.what());
    }
    if (!object.is_object())
        throw WorkflowDecodingError("", "Expected to decode Dictionary but found " + typeName(object) +
                                            " instead.");
    Workflow workflow;
    workflow.id = member(object, "id", "", "String", &Json::is_string).get<std::string>();
    workflow.name = member(object, "name", "", "String", &Json::is_string).get<std::string>();
    const Json& steps = member(object, "steps", "", "Array", &Json::is_array);
    // The index goes into the error path: a third step with no minimumSizeMB is reported at
    // "steps[2].findDuplicates".
    for (size_t i = 0; i < steps.size(); ++i)
        workflow.steps.push_back(stepFrom(steps[i], "steps[" + std::to_string(i) + "]"));
    workflow.builtIn = member(object, "builtIn", "", "Bool", &Json::is_boolean).get<bool>();
    // The order of the steps is not tested here, so an action that decodes, even one with an empty
    // list, can still fail validate().
    return workflow;
}

std::optional<Workflow> Workflow::fromJson(std::string_view text) {
    try {
        return decode(text);
    } catch (const WorkflowDecodingError&) {
        return std::nullopt;
    }
}

} // namespace pelx
