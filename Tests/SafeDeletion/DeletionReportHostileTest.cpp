#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "SafeDeletion/DeletionReport.h"

namespace pelx {
namespace {

using Json = nlohmann::json;

DeletionReport sampleReport() {
    DeletionReport report;
    report.id = DeletionReport::newId();
    report.started = Date(std::chrono::microseconds(1'765'000'000'123'456));
    report.finished = report.started + std::chrono::milliseconds(1500);
    report.freeBefore = 1000;
    DeletionRecord record;
    record.path = "/u/caf\xE9";
    record.status = DeletionStatus::movedToTrash;
    record.detail = "moved";
    record.trashPath = "/u/.local/share/Trash/files/caf\xE9";
    record.logicalSize = 10;
    record.allocatedSize = 4096;
    record.category = CleanupCategory::browserCache;
    DeletionRecord plain = record;
    plain.path = "/u/plain";
    plain.trashPath.reset();
    report.records = {record, plain};
    return report;
}

TEST(DeletionReportHostileTest, DamagedFieldsAreRefusedWithoutThrowing) {
    const Json good = Json::parse(sampleReport().json());
    const struct {
        const char* name;
        Json::json_pointer field;
        Json value;
        bool accepted;
    } cases[] = {
        {"date far in the future", Json::json_pointer("/started"), 1e300, false},
        {"date far in the past", Json::json_pointer("/finished"), -1e300, false},
        {"date just past a date's range", Json::json_pointer("/started"), 1e10, false},
        {"date in a century", Json::json_pointer("/started"), 3.2e9, true},
        {"date before the reference", Json::json_pointer("/started"), -1e9, true},
        {"largest integer size", Json::json_pointer("/records/0/logicalSize"), uint64_t(1) << 63, false},
        {"negative free space", Json::json_pointer("/freeBefore"), -1, true},
        {"fractional size", Json::json_pointer("/records/0/allocatedSize"), 1.5, false},
        {"odd hex path", Json::json_pointer("/records/0/pathBytes"), "2f7", false},
        {"hex path not hex", Json::json_pointer("/records/0/pathBytes"), "2fzz", false},
        {"hex path holding NUL", Json::json_pointer("/records/1/pathBytes"), "2f0061", false},
        {"text path holding NUL", Json::json_pointer("/records/1/path"), std::string("/u/a\0b", 6), false},
        {"record not an object", Json::json_pointer("/records/1"), 7, false},
        {"records not an array", Json::json_pointer("/records"), Json::object(), false},
        {"lower-case id", Json::json_pointer("/id"), "0a0b0c0d-0000-4000-8000-00000000000f", true},
    };
    for (const auto& c : cases) {
        Json damaged = good;
        damaged[c.field] = c.value;
        std::optional<DeletionReport> read;
        EXPECT_NO_THROW(read = DeletionReport::fromJson(damaged.dump())) << c.name;
        EXPECT_EQ(read.has_value(), c.accepted) << c.name;
        // A report inside a parsed line is read alike, without its text.
        EXPECT_EQ(DeletionReport::fromJsonValue(damaged), read) << c.name;
    }
}

TEST(DeletionReportHostileTest, DeepNestingAndBrokenTextGiveNothing) {
    const std::string inputs[] = {
        std::string(1 << 20, '['),
        std::string(1 << 20, '[') + std::string(1 << 20, ']'),
        "{\"records\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
        "{\"id\":\"\xff\"}",
        "",
        "null",
    };
    for (const std::string& input : inputs) EXPECT_FALSE(DeletionReport::fromJson(input));
}

TEST(DeletionReportHostileTest, RandomCorruptionNeverThrows) {
    const std::string good = sampleReport().json();
    std::mt19937 random(20261216);
    const char specials[] = "{}[]\":,-.eE0123456789\\ ";
    for (int round = 0; round < 4000; ++round) {
        std::string text = good;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = random() % text.size();
            switch (random() % 3) {
            case 0:
                text[at] = specials[random() % (sizeof specials - 1)];
                break;
            case 1:
                text[at] = static_cast<char>(random());
                break;
            default:
                text.erase(at, 1 + random() % 8);
                break;
            }
        }
        EXPECT_NO_THROW((void)DeletionReport::fromJson(text));
    }
}

} // namespace
} // namespace pelx
