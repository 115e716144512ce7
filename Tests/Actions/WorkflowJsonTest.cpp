/*
 * Checks the JSON text of an action in both directions: what writing gives, what reading accepts
 * and what it refuses. The two readers are held against each other, since Workflow::decode throws
 * a WorkflowDecodingError where Workflow::fromJson returns an empty optional. One constant action
 * serves the writing tests, while the refusal tests use small texts, with a helper that supplies
 * the fields around the steps. No test changes shared data, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Actions/Workflow.h"
#include "Actions/WorkflowDecodingError.h"

namespace pelx {
namespace {

using Step = WorkflowStep;
using Json = nlohmann::json;

// Three of the eight steps carry a value; the others are written as empty objects. The scan must
// stay first, because the UTF-8 test puts a bad path in place of steps[0].
const Workflow everyKind{"6F9619FF-8B86-D011-B42D-00CF4FC964FF",
                         "Weekly",
                         {Step::scanFolder("/home/pat/Downloads"), Step::findDuplicates(25),
                          Step::collectCaches(), Step::collectDeveloperData(), Step::collectDownloads(90),
                          Step::review(), Step::moveToTrash(), Step::report()},
                         false};

/// The action text with its steps replaced by `steps` (JSON text of an array).
std::string withSteps(const std::string& steps) {
    // The text goes in unescaped, so it must itself be a JSON array for a case to fail at its step
    // and not at the syntax.
    return R"({"id":"X","name":"N","builtIn":false,"steps":)" + steps + "}";
}

/// The error that reading `text` throws; empty when it reads.
std::string readingError(const std::string& text) {
    // An exception of another type is not caught here and fails the calling test.
    try {
        (void)Workflow::decode(text);
    } catch (const WorkflowDecodingError& error) {
        return error.what();
    }
    return {};
}

TEST(WorkflowJsonTest, WritesTheDocumentedFormAndReadsItBack) {
    const std::optional<std::string> text = everyKind.json();
    ASSERT_TRUE(text);
    // Parsed values are compared, so key order and spacing do not matter here; the newline check
    // below looks at the raw text.
    EXPECT_EQ(Json::parse(*text), Json::parse(R"({
        "id": "6F9619FF-8B86-D011-B42D-00CF4FC964FF", "name": "Weekly", "builtIn": false,
        "steps": [{"scanFolder": {"path": "/home/pat/Downloads"}}, {"findDuplicates": {"minimumSizeMB": 25}},
                  {"collectCaches": {}}, {"collectDeveloperData": {}}, {"collectDownloads": {"olderThanDays": 90}},
                  {"review": {}}, {"moveToTrash": {}}, {"report": {}}]})"));
    EXPECT_EQ(text->find('\n'), std::string::npos); // compact
    EXPECT_EQ(Workflow::decode(*text), everyKind);
    for (const Workflow& builtIn : Workflow::builtIns())
        EXPECT_EQ(Workflow::fromJson(*builtIn.json()), builtIn);
}

TEST(WorkflowJsonTest, ReadsWhatItMayIgnoreAndTakesNumbersAsTheyAre) {
    // Unknown keys are passed over in the action, beside a step's case and inside a case's value,
    // so notACase does not count towards the one key a step must have. The numbers arrive
    // unclamped, from -3 up to the largest signed 64-bit value.
    const Workflow read = Workflow::decode(R"({"builtIn":true,"extra":[1],"name":"N","id":"X","steps":[
        {"review":{"ignored":1},"notACase":{}},
        {"findDuplicates":{"minimumSizeMB":-3,"unit":"MB"}},
        {"collectDownloads":{"olderThanDays":9223372036854775807}},
        {"scanFolder":{"path":"/a","depth":2}},
        {"report":{"anything":[true]}}]})");
    const Workflow expected{"X",
                            "N",
                            {Step::review(), Step::findDuplicates(-3),
                             Step::collectDownloads(9'223'372'036'854'775'807), Step::scanFolder("/a"),
                             Step::report()},
                            true};
    EXPECT_EQ(read, expected);
}

TEST(WorkflowJsonTest, RefusesEveryMalformedActionOrStep) {
    const std::string keyCount = "Invalid number of keys found, expected one.";
    struct Case {
        const char* what;
        std::string text;
        std::string error; ///< the whole message, or empty when any message will do
    };
    // A step needs exactly one known key: {} has none, review with report has two, and Review with
    // a capital is unknown. The size 9223372036854775808 is one more than a signed 64-bit integer
    // holds and must be refused, not wrapped or rounded.
    const Case cases[] = {
        {"not JSON", "{", ""},
        {"not an object", "[]", ""},
        {"no id", R"({"name":"N","steps":[],"builtIn":false})", R"(No value associated with key "id".)"},
        {"id of another type", R"({"id":7,"name":"N","steps":[],"builtIn":false})", ""},
        {"builtIn as text", R"({"id":"X","name":"N","steps":[],"builtIn":"false"})", ""},
        {"steps not a list", R"({"id":"X","name":"N","steps":{},"builtIn":false})", ""},
        {"an empty step", withSteps(R"([{"review":{}},{}])"), keyCount},
        {"two cases in one step", withSteps(R"([{"review":{},"report":{}}])"), keyCount},
        {"only unknown keys", withSteps(R"([{"Review":{}}])"), keyCount},
        {"a step that is no object", withSteps(R"(["review"])"), ""},
        {"a case value that is no object", withSteps(R"([{"review":true}])"), ""},
        {"a scan without path", withSteps(R"([{"scanFolder":{}}])"),
         R"(No value associated with key "path".)"},
        {"a numeric path", withSteps(R"([{"scanFolder":{"path":3}}])"), ""},
        {"a path with NUL", withSteps(R"([{"scanFolder":{"path":"/a\u0000/b"}}])"), ""},
        {"a fractional size", withSteps(R"([{"findDuplicates":{"minimumSizeMB":1.5}}])"), ""},
        {"a size beyond 64 bits", withSteps(R"([{"findDuplicates":{"minimumSizeMB":9223372036854775808}}])"),
         ""},
        {"a day count as text", withSteps(R"([{"collectDownloads":{"olderThanDays":"90"}}])"), ""},
    };
    for (const Case& c : cases) {
        const std::string error = readingError(c.text);
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(Workflow::fromJson(c.text), std::nullopt) << c.what;
        if (!c.error.empty()) {
            EXPECT_EQ(error, c.error) << c.what;
        }
    }
}

TEST(WorkflowJsonTest, TheErrorSaysWhichStepFailed) {
    try {
        (void)Workflow::decode(withSteps(R"([{"review":{}},{"report":{}},{"review":{},"report":{}}])"));
        FAIL() << "read an action with a two-case step";
    } catch (const WorkflowDecodingError& error) {
        // Steps are counted from zero, so the third one, which holds two cases, is steps[2].
        EXPECT_EQ(error.codingPath(), "steps[2]");
    }
}

TEST(WorkflowJsonTest, WritesNothingForTextsThatAreNotUtf8) {
    Workflow badPath = everyKind;
    // In UTF-8 the byte 0xE9 opens a three-byte sequence, and this text ends before the other two
    // bytes.
    badPath.steps[0] = Step::scanFolder("/home/pat/caf\xE9");
    EXPECT_EQ(badPath.json(), std::nullopt);
    Workflow badName = everyKind;
    badName.name = "\xFF";
    EXPECT_EQ(badName.json(), std::nullopt);
}

} // namespace
} // namespace pelx
