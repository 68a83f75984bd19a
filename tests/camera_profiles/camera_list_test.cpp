/*
 * Checks how a camera list in XML is read into three containers, and how the newest list file in a
 * folder is picked. The fixture writes each test's text to a temporary file, parses it into a
 * nested record list, an id map and an id list, and cleans all three before the next parse and at
 * the end. The parser's result is 0 for a usable list, -1 for a file that is not there and -2 for
 * content it refuses. The remaining tests call the attribute search and the folder search
 * directly, without the fixture.
 */
#include "camera_profiles/camera_list.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

using hvtest::TempDir;

// Wraps raw attribute text in one manufacturer, one model and one profile. The attributes go in
// unescaped and unchecked, so a case can leave one out, reorder them or break their quoting while
// the tags around them stay well formed.
std::string one_profile_list(const std::string& profile_attributes,
                             const std::string& model_attributes = R"(name="FX" id="7")",
                             const std::string& manufacturer_attributes = R"(name="Sany")") {
    return "<manufacturers>\n <manufacturer " + manufacturer_attributes + ">\n  <models>\n   <model " +
           model_attributes + ">\n    <profiles>\n     <profile " + profile_attributes +
           "></profile>\n    </profiles>\n   </model>\n  </models>\n"
           " </manufacturer>\n</manufacturers>\n";
}

// The attribute order matters: the table in ProfileAttributes shows that a range placed before the
// id is refused. Keep this order when editing, since several tests use this text as their valid
// part.
const std::string kGoodProfile =
    R"(abbr="SL3" delog="slog3_to_709" name="S-Log3" pack="sany_slog3" id="12" range="Full")";

class CameraList : public ::testing::Test {
protected:
    // The lists hold plain pointers that the tests cast back to their real types, so destroying
    // the containers alone would not release what they point to. The destructor body runs while
    // the members still exist, which is why the cleanup belongs here.
    ~CameraList() override { CleanupCameras(&records, &map, &ids); }

    // Cleans up first, so a test can parse many texts in a loop and each result holds only the
    // latest one. Pointers taken from an earlier parse must not be used after this call.
    int parse(const std::string& text) {
        CleanupCameras(&records, &map, &ids);
        hvtest::write_file(dir.file("list.xml"), text);
        return ParseCameras(dir.file("list.xml").c_str(), &records, &map, &ids);
    }
    // Uses find so that looking up an unknown id gives null and adds no entry to the map. A test
    // that dereferences the result directly relies on the id having been parsed.
    const CameraProfileInfo* record(std::uint32_t id) const {
        auto it = map.find(id);
        return it == map.end() ? nullptr : static_cast<const CameraProfileInfo*>(it->second);
    }

    TempDir dir;
    CameraRecordList records;
    CameraIDMap map;
    CameraIDList ids;
};

TEST_F(CameraList, NestedListsMapAndIdsInFileOrder) {
    const std::string text = R"(<?xml version="1.0"?>
<manufacturers>
  <manufacturer name="Sany"><models>
    <model name="FX 9" id="101"><profiles>
      <profile abbr="SL3" delog="slog3" name="S-Log3" pack="sany_slog3" id="12" range="Full"></profile>
      <profile abbr="709" name="Rec.709" pack="sany_709" id="13" range="Limited"></profile>
    </profiles></model>
    <model name="A7" id="102"><profiles>
      <profile abbr="SL3" delog="slog3" name="S-Log3 A7" pack="sany_a7" id="20" range="Full"></profile>
    </profiles></model>
  </models></manufacturer>
  <manufacturer name="Arro"><models>
    <model name="Alexa" id="201"><profiles>
      <profile abbr="LC3" delog="logc3" name="LogC3" pack="arro_logc3" id="3" range="Full"></profile>
    </profiles></model>
  </models></manufacturer>
</manufacturers>)";
    ASSERT_EQ(parse(text), 0);
    // File order, not sorted order: the last profile has the smallest id, 3, and still comes last.
    EXPECT_EQ(ids, (CameraIDList{12, 13, 20, 3}));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].first, "Sany");
    EXPECT_EQ(records[1].first, "Arro");
    // Each level's second member points to the next list down: manufacturers lead to models, and
    // models to profiles. The size is asserted before indexing, because a shorter list would
    // otherwise be read past its end.
    const auto& sany_models = *static_cast<CameraRecordList*>(records[0].second);
    ASSERT_EQ(sany_models.size(), 2u);
    EXPECT_EQ(sany_models[1].first, "A7");
    const auto& fx9_profiles = *static_cast<CameraRecordList*>(sany_models[0].second);
    ASSERT_EQ(fx9_profiles.size(), 2u);
    EXPECT_EQ(fx9_profiles[1].first, "Rec.709");

    const CameraProfileInfo* slog3 = record(12);
    ASSERT_NE(slog3, nullptr);
    EXPECT_STREQ(slog3->manufacturer, "Sany");
    EXPECT_STREQ(slog3->model, "FX 9");
    EXPECT_STREQ(slog3->model_id, "101");
    EXPECT_STREQ(slog3->profile_name, "S-Log3");
    EXPECT_STREQ(slog3->pack, "sany_slog3");
    EXPECT_STREQ(slog3->delog, "slog3");
    EXPECT_STREQ(slog3->range, "Full");
    EXPECT_EQ(slog3->in_filesystem.load(), 0);
    // The delog attribute is optional: its absence leaves an empty string and the profile is kept.
    EXPECT_STREQ(record(13)->delog, "");  // no delog attribute
    EXPECT_STREQ(record(3)->model, "Alexa");
}

// Abbr, name, pack, id and range must all be there, non-empty, in double quotes and in order. The
// id is read leniently as a leading number: "12ab" gives 12, "ab" gives 0 and "  -4" gives -4.
TEST_F(CameraList, ProfileAttributes) {
    struct Case {
        const char* what;
        std::string attributes;
        int code;
        std::int32_t id;
    } cases[] = {
        {"all present", kGoodProfile, 0, 12},
        {"no abbr", R"(name="S" pack="p" id="12" range="Full")", -2, 0},
        {"no name", R"(abbr="a" pack="p" id="12" range="Full")", -2, 0},
        {"no pack", R"(abbr="a" name="S" id="12" range="Full")", -2, 0},
        {"no id", R"(abbr="a" name="S" pack="p" range="Full")", -2, 0},
        {"no range", R"(abbr="a" name="S" pack="p" id="12")", -2, 0},
        {"empty name", R"(abbr="a" name="" pack="p" id="12" range="Full")", -2, 0},
        {"range before id", R"(abbr="a" name="S" pack="p" range="Full" id="12")", -2, 0},
        {"single quotes", R"(abbr='a' name='S' pack='p' id='12' range='Full')", -2, 0},
        {"id with letters after", R"(abbr="a" name="S" pack="p" id="12ab" range="Full")", 0, 12},
        {"id of letters", R"(abbr="a" name="S" pack="p" id="ab" range="Full")", 0, 0},
        {"id with blanks and sign", R"(abbr="a" name="S" pack="p" id="  -4" range="Full")", 0, -4},
        {"pack holding id letters", R"(abbr="a" name="S" pack="video_id_pack" id="31" range="Full")", 0, 31},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse(one_profile_list(c.attributes)), c.code) << c.what;
        if (c.code == 0) {
            ASSERT_EQ(ids.size(), 1u) << c.what;
            // Compared as signed 32 bits, so the expected -4 matches an id whose unsigned value is
            // 4294967292.
            EXPECT_EQ(static_cast<std::int32_t>(ids[0]), c.id) << c.what;
        }
    }
    // Parsed again so that the check on the pack's text does not depend on which table row ran
    // last.
    ASSERT_EQ(parse(one_profile_list(R"(abbr="a" name="S" pack="video_id_pack" id="31" range="Full")")), 0);
    EXPECT_STREQ(record(31)->pack, "video_id_pack");
}

TEST_F(CameraList, FileNamesThatWouldLeaveTheirFolderAreRejected) {
    // Covers path separators, at the start or inside, and names starting with a dot. Both pack and
    // delog are held to this, although delog may be left out.
    for (const std::string pack : {"../elsewhere", "a/b", "/abs", ".hidden", ".."}) {
        // Each raw string ends at the first parenthesis followed by a quote, so the quote just
        // before that parenthesis belongs to the XML and opens or closes the attribute's value.
        EXPECT_EQ(parse(one_profile_list(R"(abbr="a" name="S" pack=")" + pack + R"(" id="1" range="Full")")), -2)
            << pack;
        EXPECT_EQ(parse(one_profile_list(R"(abbr="a" delog=")" + pack + R"(" name="S" pack="p" id="1" range="Full")")),
                  -2)
            << pack;
    }
    // Dots inside a name are accepted, even two in a row; the rule is not a search for ".."
    // anywhere.
    EXPECT_EQ(parse(one_profile_list(R"(abbr="a" name="S" pack="a.b..c" id="1" range="Full")")), 0);
}

TEST_F(CameraList, TextLongerThanItsFieldFailsTheList) {
    // The limits are 63 characters for these fields and 127 for the pack; one more, 64 or 128,
    // refuses the list.
    const std::string longest(63, 'm');
    const std::string longest_pack(127, 'p');
    EXPECT_EQ(parse(one_profile_list(
                  R"(abbr="a" name=")" + longest + R"(" pack=")" + longest_pack + R"(" id="1" range="Full")",
                  R"(name=")" + longest + R"(" id=")" + longest + R"(")", R"(name=")" + longest + R"(")")),
              0);
    EXPECT_EQ(std::string(record(1)->pack), longest_pack);
    EXPECT_EQ(std::string(record(1)->manufacturer), longest);
    const std::string too_long(64, 'x');
    // Each text has exactly one field a character too long, so a failure points to that field's
    // limit. The value is refused, not shortened.
    const std::string cases[] = {
        one_profile_list(R"(abbr="a" name=")" + too_long + R"(" pack="p" id="1" range="Full")"),
        one_profile_list(R"(abbr="a" name="S" pack=")" + std::string(128, 'p') + R"(" id="1" range="Full")"),
        one_profile_list(R"(abbr="a" delog=")" + too_long + R"(" name="S" pack="p" id="1" range="Full")"),
        one_profile_list(R"(abbr="a" name="S" pack="p" id="1" range=")" + too_long + R"(")"),
        one_profile_list(kGoodProfile, R"(name=")" + too_long + R"(" id="7")"),
        one_profile_list(kGoodProfile, R"(name="FX" id=")" + too_long + R"(")"),
        one_profile_list(kGoodProfile, R"(name="FX" id="7")", R"(name=")" + too_long + R"(")"),
    };
    for (const auto& text : cases) EXPECT_EQ(parse(text), -2);
}

// The id list keeps both entries, so it can be longer than the map; a lookup by id reaches only
// the second profile.
TEST_F(CameraList, DuplicateIdsLaterWinsInTheMap) {
    const std::string text =
        "<manufacturers><manufacturer name=\"M\"><models><model name=\"X\" id=\"1\"><profiles>"
        "<profile abbr=\"a\" name=\"First\" pack=\"p1\" id=\"12\" range=\"Full\"></profile>"
        "<profile abbr=\"a\" name=\"Second\" pack=\"p2\" id=\"12\" range=\"Full\"></profile>"
        "</profiles></model></models></manufacturer></manufacturers>";
    ASSERT_EQ(parse(text), 0);
    EXPECT_EQ(ids, (CameraIDList{12, 12}));
    EXPECT_STREQ(record(12)->profile_name, "Second");
}

TEST_F(CameraList, Structure) {
    const std::string profile = "<profile " + kGoodProfile + "></profile>";
    // One complete profile is enough: an unclosed one after it is dropped and the list still gives
    // 0, while a list with no complete profile gives -2.
    struct Case {
        const char* what;
        std::string text;
        int code;
        std::size_t profiles;
    } cases[] = {
        {"only the list tags", "<manufacturers></manufacturers>", -2, 0},
        {"empty file", "", -2, 0},
        {"no closing list tag", "<manufacturers><manufacturer name=\"M\"></manufacturer>", -2, 0},
        {"profiles block without a profile",
         "<manufacturers><manufacturer name=\"M\"><models><model name=\"X\" id=\"1\"><profiles></profiles></model>"
         "</models></manufacturer></manufacturers>",
         -2, 0},
        // The plain search finds the profile's id inside the model's text.
        {"model without its own id",
         "<manufacturers><manufacturer name=\"M\"><models><model name=\"X\"><profiles>" + profile +
             "</profiles></model></models></manufacturer></manufacturers>",
         0, 1},
        {"model without any id",
         "<manufacturers><manufacturer name=\"M\"><models><model name=\"X\"><profiles><profile abbr=\"a\" "
         "name=\"S\" pack=\"p\" range=\"Full\"></profile></profiles></model></models></manufacturer></manufacturers>",
         -2, 0},
        {"self-closing profile",
         "<manufacturers><manufacturer name=\"M\"><models><model name=\"X\" id=\"1\"><profiles><profile " +
             kGoodProfile + "/></profiles></model></models></manufacturer></manufacturers>",
         -2, 0},
        {"trailing profile without its closing tag",
         "<manufacturers><manufacturer name=\"M\"><models><model name=\"X\" id=\"1\"><profiles>" + profile +
             "<profile abbr=\"b\" name=\"T\" pack=\"t\" id=\"13\" range=\"Full\"></profiles></model></models>"
             "</manufacturer></manufacturers>",
         0, 1},
        {"text after a NUL is not read", one_profile_list(kGoodProfile).substr(0, 40) + std::string(1, '\0') + "rest",
         -2, 0},
        {"a tag cut short", "<manufacturers><manufacturer</manufacturer></manufacturers>", -2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse(c.text), c.code) << c.what;
        // The number of profiles is checked only after a success; for refused lists only the code
        // is tested.
        if (c.code == 0) {
            EXPECT_EQ(ids.size(), c.profiles) << c.what;
        }
    }
}

TEST_F(CameraList, MissingFileAndCleanup) {
    CameraRecordList r;
    CameraIDMap m;
    CameraIDList i;
    EXPECT_EQ(ParseCameras(dir.file("none.xml").c_str(), &r, &m, &i), -1);
    ASSERT_EQ(parse(one_profile_list(kGoodProfile)), 0);
    // The fixture's destructor cleans the same containers again afterwards, so cleanup has to
    // accept empty ones.
    CleanupCameras(&records, &map, &ids);
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(ids.empty());
}

TEST(GetAttr, FindsByPlainSearchAndMovesPosition) {
    const std::string text = R"(name="A" id="7" other="")";
    int position = 0;
    EXPECT_EQ(GetAttr(text, position, "id"), "7");
    // The closing quote of id="7" is at index 14, so the position moves to 15, just past it, and
    // the next search starts there.
    EXPECT_EQ(position, 15);
    EXPECT_EQ(GetAttr(text, position, "name"), "");  // only before the position
    EXPECT_EQ(position, 15);
    // An attribute that is present but empty returns the same text as a missing one, so the
    // returned value alone cannot tell them apart.
    EXPECT_EQ(GetAttr(text, position, "other"), "");
    int broken = 0;
    EXPECT_EQ(GetAttr(R"(name="unterminated)", broken, "name"), "");
    // A value without its closing quote counts as not found and leaves the position where it was.
    EXPECT_EQ(broken, 0);
}

}  // namespace

namespace {

// The path is built from the version number, not copied from the folder: "v7" yields "v007", and a
// name with no digits yields "v000". The returned path may therefore name a file that does not
// exist under that spelling.
TEST(FindLatestCameraList, NewestVersionRebuiltAsThreeDigits) {
    struct Case {
        std::vector<std::string> names;
        bool found;
        std::string file;
    } cases[] = {
        {{"hvCameraList_v003.xml", "hvCameraList_v012.xml", "hvCameraList_v012.bak"}, true, "hvCameraList_v012.xml"},
        {{"hvCameraList_v7.xml"}, true, "hvCameraList_v007.xml"},
        {{"hvCameraList_v"}, true, "hvCameraList_v000.xml"},
        {{"oldhvCameraList_v099.xml", "hvCameraList_.xml", "cp1.bin"}, false, ""},
        {{}, false, ""},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case, so that a higher version from an earlier case cannot win.
        hvtest::TempDir dir;
        for (const auto& name : c.names) hvtest::write_file(dir.file(name), "");
        // A marker value that shows the output is left untouched when no list is found.
        std::string path = "unchanged";
        EXPECT_EQ(FindLatestCameraList(dir.path().string(), path), c.found);
        EXPECT_EQ(path, c.found ? dir.file(c.file) : "unchanged");
    }
    std::string path;
    // A folder that does not exist is reported as nothing found.
    EXPECT_FALSE(FindLatestCameraList("/nonexistent/Resources", path));
}

}  // namespace
