#include "SafeDeletion/DeletionReport.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "StorageAccounting/Localizer.h"

namespace pelx {
namespace {

DeletionRecord record(std::string path, DeletionStatus status, int64_t allocated,
                      std::optional<std::string> trashPath = std::nullopt) {
    DeletionRecord r;
    r.path = std::move(path);
    r.status = status;
    r.detail = "detail of " + r.path;
    r.trashPath = std::move(trashPath);
    r.logicalSize = allocated - 1;
    r.allocatedSize = allocated;
    r.category = CleanupCategory::browserCache;
    return r;
}

DeletionReport sampleReport() {
    DeletionReport report;
    report.id = DeletionReport::newId();
    report.started = Date(std::chrono::microseconds(1'765'000'000'123'456));
    report.finished = report.started + std::chrono::milliseconds(1500);
    report.records = {record("/u/a", DeletionStatus::movedToTrash, 4096, "/u/.local/share/Trash/files/a"),
                      record("/u/b", DeletionStatus::movedToTrash, 8192),
                      record("/u/c", DeletionStatus::skipped, 100)};
    report.records[0].trashIdentity = TrashedFile{18'446'744'073'709'551'000u, 1'765'000'000'123'456'789, {}};
    report.records[1].trashIdentity = TrashedFile{12, {}, "2026-12-16T09:05:00"};
    return report;
}

TEST(DeletionReportTest, CountsSumsAndRestorableRecords) {
    DeletionReport report = sampleReport();
    EXPECT_EQ(report.count(DeletionStatus::movedToTrash), 2);
    EXPECT_EQ(report.allocated(DeletionStatus::movedToTrash), 12288);
    EXPECT_EQ(report.count(DeletionStatus::failed), 0);
    EXPECT_EQ(report.allocated(DeletionStatus::failed), 0);
    ASSERT_EQ(report.restorable().size(), 1u);
    EXPECT_EQ(report.restorable()[0].path, "/u/a");
    report.records[0].restored = true;
    EXPECT_TRUE(report.restorable().empty());
}

TEST(DeletionReportTest, StatusesAndModesHaveTheirTextsAndTitles) {
    const char* names[] = {"movedToTrash", "permanentlyDeleted", "skipped", "failed", "requiresManualAction"};
    const char* titles[] = {"Moved to Trash", "Permanently deleted", "Skipped", "Failed",
                            "Requires manual action"};
    for (size_t i = 0; i < allDeletionStatuses.size(); ++i) {
        EXPECT_EQ(rawValue(allDeletionStatuses[i]), names[i]);
        EXPECT_EQ(deletionStatusFromRawValue(names[i]), allDeletionStatuses[i]);
        EXPECT_EQ(title(allDeletionStatuses[i]), L(titles[i]));
    }
    EXPECT_EQ(deletionStatusFromRawValue("Skipped"), std::nullopt);
    EXPECT_EQ(deletionModeFromRawValue("permanent"), DeletionMode::permanent);
    EXPECT_EQ(rawValue(DeletionMode::moveToTrash), "moveToTrash");
}

TEST(DeletionReportTest, NewIdsAreUpperCaseVersionFourUuids) {
    const std::string id = DeletionReport::newId();
    ASSERT_EQ(id.size(), 36u);
    for (size_t i = 0; i < id.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(id[i], '-');
        else
            EXPECT_TRUE(std::isdigit(id[i]) || (id[i] >= 'A' && id[i] <= 'F')) << id;
    }
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(id, DeletionReport::newId());
}

TEST(DeletionReportTest, JsonHasTheDocumentedKeysAndReadsBackEqual) {
    DeletionReport report = sampleReport();
    report.freeBefore = 1000;
    report.freeAfter = 13288;
    const nlohmann::json json = nlohmann::json::parse(report.json());
    EXPECT_EQ(json["id"], report.id);
    EXPECT_EQ(json["mode"], "moveToTrash");
    EXPECT_EQ(json["freeBefore"], 1000);
    EXPECT_EQ(json["cancelled"], false);
    // 2025-12-06T05:46:40.123456Z counted from 2001-01-01.
    EXPECT_NEAR(json["started"].get<double>(), 1'765'000'000.123456 - 978'307'200.0, 1e-6);
    const nlohmann::json& first = json["records"][0];
    EXPECT_EQ(first["path"], "/u/a");
    EXPECT_EQ(first["status"], "movedToTrash");
    EXPECT_EQ(first["category"], "browserCache");
    EXPECT_EQ(first["trashPath"], "/u/.local/share/Trash/files/a");
    EXPECT_EQ(first["allocatedSize"], 4096);
    EXPECT_EQ(first["restored"], false);
    EXPECT_FALSE(json["records"][1].contains("trashPath"));
    EXPECT_EQ(first["trashIdentity"],
              (nlohmann::json{{"inode", 18'446'744'073'709'551'000u}, {"born", 1'765'000'000'123'456'789}}));
    EXPECT_EQ(json["records"][1]["trashIdentity"],
              (nlohmann::json{{"inode", 12}, {"deleted", "2026-12-16T09:05:00"}}));
    EXPECT_FALSE(json["records"][2].contains("trashIdentity"));
    EXPECT_EQ(DeletionReport::fromJson(report.json()), report);

    report.freeBefore.reset();
    report.freeAfter.reset();
    const std::string text = report.json();
    EXPECT_EQ(text.find("freeBefore"), std::string::npos);
    EXPECT_EQ(text.find("freeAfter"), std::string::npos);
    EXPECT_EQ(DeletionReport::fromJson(text), report);
}

// The records are written one at a time; the text is still the one the whole report's tree
// writes, whatever the list and the keys around it hold.
TEST(DeletionReportTest, JsonIsWhatTheWholeTreeWrites) {
    DeletionReport empty = sampleReport();
    empty.records.clear();
    DeletionReport full = sampleReport();
    full.freeBefore = 1000;
    full.freeAfter = 13288;
    full.cancelled = true;
    full.records[0].path = "/u/caf\xE9 \"records\":[]";
    full.records[1].detail = "\"records\":[";
    DeletionReport one = sampleReport();
    one.records.resize(1);
    for (const DeletionReport& report : {empty, full, one}) {
        const std::string text = report.json();
        EXPECT_EQ(nlohmann::json::parse(text).dump(), text);
        EXPECT_EQ(DeletionReport::fromJson(text), report);
    }
}

TEST(DeletionReportTest, ReadingAcceptsWhatADefaultEncoderWritesAndRejectsTheRest) {
    const std::string valid =
        R"({"id":"6f1e2a3b-0c4d-4e5f-8a9b-0c1d2e3f4a5b","started":787000000.5,"finished":787000001,)"
        R"("mode":"permanent","cancelled":true,"freeBefore":null,"extra":[1,2],)"
        R"("records":[{"path":"\/u\/x","status":"permanentlyDeleted","detail":"d",)"
        R"("logicalSize":1,"allocatedSize":4096,"category":"trash","restored":false,)"
        R"("trashPath":null,"unknown":{}}]})";
    const std::optional<DeletionReport> read = DeletionReport::fromJson(valid);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, "6F1E2A3B-0C4D-4E5F-8A9B-0C1D2E3F4A5B");
    EXPECT_EQ(read->records.at(0).path, "/u/x");
    EXPECT_FALSE(read->freeBefore);
    EXPECT_FALSE(read->records[0].trashPath);
    EXPECT_TRUE(read->cancelled);
    // Reports written before the trashed file's identity was kept read with it absent.
    EXPECT_FALSE(read->records[0].trashIdentity);
    const std::string identified =
        R"("trashPath":null,"trashIdentity":{"device":2049,"inode":77,"changed":-5},)";
    std::string withIdentity = valid;
    withIdentity.replace(withIdentity.find(R"("trashPath":null,)"), 17, identified);
    const std::optional<DeletionReport> readIdentity = DeletionReport::fromJson(withIdentity);
    ASSERT_TRUE(readIdentity);
    EXPECT_EQ(readIdentity->records[0].trashIdentity, (TrashedFile{77, {}, {}}))
        << "an older identity's device and change time are not kept: it matches by inode";

    const std::pair<std::string, std::string> broken[] = {
        {R"("trashPath":null)", R"("trashIdentity":{"device":2049,"changed":0})"},
        {R"("trashPath":null)", R"("trashIdentity":{"inode":-1})"},
        {R"("trashPath":null)", R"("trashIdentity":{"inode":77,"born":1.5})"},
        {R"("trashPath":null)", R"("trashIdentity":{"inode":77,"deleted":5})"},
        {R"("trashPath":null)", R"("trashIdentity":"2049:77")"},
        {R"("status":"permanentlyDeleted")", R"("status":"gone")"},
        {R"("category":"trash")", R"("category":"Trash")"},
        {R"("mode":"permanent")", R"("mode":"forever")"},
        {R"("id":"6f1e2a3b-0c4d-4e5f-8a9b-0c1d2e3f4a5b")", R"("id":"not-a-uuid")"},
        {R"("logicalSize":1)", R"("logicalSize":"1")"},
        {R"("logicalSize":1,)", ""},
        {R"("restored":false)", R"("restored":0)"},
        {R"("started":787000000.5)", R"("started":"yesterday")"},
        {R"("freeBefore":null)", R"("freeBefore":1.5)"},
        {R"("cancelled":true,)", ""},
    };
    for (const auto& [from, to] : broken) {
        std::string text = valid;
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        EXPECT_FALSE(DeletionReport::fromJson(text)) << text;
    }
    EXPECT_FALSE(DeletionReport::fromJson("not json"));
    EXPECT_FALSE(DeletionReport::fromJson("[]"));
}

TEST(DeletionReportTest, APathThatIsNotUtf8IsKeptByteForByte) {
    DeletionReport report = sampleReport();
    report.records[0].path = "/u/caf\xE9/\xFF\xFEraw";
    report.records[0].trashPath = "/u/.local/share/Trash/files/\xFF\xFEraw";
    report.records[0].detail = "Protected: Inside a library package (\xE9.photoslibrary).";
    const std::string text = report.json();
    ASSERT_FALSE(text.empty());
    const std::optional<DeletionReport> read = DeletionReport::fromJson(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->records[0].path, report.records[0].path);
    EXPECT_EQ(read->records[0].trashPath, report.records[0].trashPath);
    // Display text is repaired, not kept.
    EXPECT_NE(read->records[0].detail.find("\xEF\xBF\xBD"), std::string::npos);
    const nlohmann::json json = nlohmann::json::parse(text);
    EXPECT_EQ(json["records"][0]["pathBytes"], "2f752f636166e92ffffe726177");
    EXPECT_FALSE(json["records"][1].contains("pathBytes"));
}

} // namespace
} // namespace pelx
