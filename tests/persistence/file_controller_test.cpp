/*
 * Saves records as .bytes files below the data folder and loads them again, covering the round
 * trip, a missing file, damaged bytes and names that point outside the folder. The data folder is
 * a setting shared beyond the fixture, so the fixture redirects it to a temporary folder named
 * after the running test and puts the old one back afterwards.
 */
#include "sample_records.h"

#include <gtest/gtest.h>

#include <fstream>

namespace hd::testing {
namespace {

namespace fs = std::filesystem;

class FileControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) / "hd_file_controller" /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Files left by an interrupted run would otherwise make the missing-file test find
        // something.
        fs::remove_all(folder_);
        old_ = DataFolder();
        SetDataFolder(folder_);
        log::SetStderr(false);
    }
    void TearDown() override {
        log::SetStderr(true);
        SetDataFolder(old_);
        fs::remove_all(folder_);
    }
    fs::path folder_, old_;
};

TEST_F(FileControllerTest, SavedRecordLoadsBackAndBothAreLogged) {
    log::Capture capture;
    ASSERT_TRUE(FileController<Snapshot>(SampleSnapshot(), "Rooms/Floor").Save());
    fs::path file = folder_ / "Rooms" / "Floor.bytes";
    EXPECT_TRUE(capture.Contains("Save class " + file.string())) << capture.Text();

    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    Bytes onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(onDisk, ToByteArray(SampleSnapshot()));

    // This controller gets the name but no record, so the result has to come from the file.
    auto loaded = FileController<Snapshot>("Rooms/Floor").Load();
    EXPECT_EQ(loaded, SampleSnapshot());
    EXPECT_TRUE(capture.Contains("Load class"));
}

TEST_F(FileControllerTest, MissingFileGivesNothingAndNoError) {
    log::Capture capture;
    EXPECT_FALSE(FileController<Snapshot>("Absent").Load());
    EXPECT_FALSE(capture.Contains("Load class"));
}

TEST_F(FileControllerTest, DamagedFileGivesNothingAndIsReported) {
    fs::create_directories(folder_);
    std::ofstream(folder_ / "Broken.bytes", std::ios::binary) << "not record bytes";
    log::Capture capture;
    EXPECT_FALSE(FileController<Snapshot>("Broken").Load());
    EXPECT_TRUE(capture.Contains("Broken.bytes")) << capture.Text();
}

TEST_F(FileControllerTest, NamesThatLeaveTheDataFolderAreRefused) {
    // The third name starts inside the folder and still leaves it: Rooms, back to the data folder,
    // then up to its parent.
    for (const char* name : {"", "../outside", "Rooms/../../outside", "/etc/outside"}) {
        SCOPED_TRACE(name);
        auto saved = FileController<Piece>(Piece{}, name).Save();
        ASSERT_FALSE(saved);
        EXPECT_NE(saved.error().find("must stay inside"), std::string::npos) << saved.error();
        EXPECT_FALSE(FileController<Piece>(name).Load());
    }
    // This is where "../outside" would land once the extension is added.
    EXPECT_FALSE(fs::exists(folder_.parent_path() / "outside.bytes"));
}

}  // namespace
}  // namespace hd::testing
