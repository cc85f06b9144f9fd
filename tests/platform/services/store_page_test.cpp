// The store page of config/store.json: an http or https address or none, and a clear error
// naming the file and the field for anything else.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/store_page.hpp"

namespace jf {
namespace {

// Feeds store documents to ParseStorePage, then loads a missing file and the shipped one through
// LoadStorePage. The table pairs each text with either the address read or the field and message
// of the error. An empty address is a valid answer, while a document without the field is an
// error; a file that does not exist counts as having no store page.
struct StoreFileCase {
    const char* text;
    bool ok;
    const char* url;      // read when ok
    const char* field;    // the field the error names otherwise
    const char* message;  // part of the error
};

TEST(StorePage, ReadsAWebAddressOrNoneAndNamesTheFieldOfAnythingElse) {
    const StoreFileCase cases[] = {
        {R"({"storeUrl": "https://store.example/app/jestfall"})", true, "https://store.example/app/jestfall", "", ""},
        {R"({"storeUrl": "http://store.example/jestfall"})", true, "http://store.example/jestfall", "", ""},
        {R"({"storeUrl": ""})", true, "", "", ""},
        {R"({})", false, "", "storeUrl", "missing"},
        {R"({"storeUrl": 3})", false, "", "storeUrl", "expected a text"},
        {R"({"storeUrl": null})", false, "", "storeUrl", "expected a text"},
        {R"({"storeUrl": "market://details?id=jestfall"})", false, "", "storeUrl", "is not an http:// or https:// address"},
        {R"({"storeUrl": "file:///etc/passwd"})", false, "", "storeUrl", "is not an http:// or https:// address"},
        {R"({"storeUrl": "store.example/app"})", false, "", "storeUrl", "is not an http:// or https:// address"},
        {R"(["https://store.example/"])", false, "", "", "expected a JSON object"},
        {R"({"storeUrl": )", false, "", "", ""},
    };
    for (const StoreFileCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A starting value that no document contains: success must overwrite it, even with an
        // empty address, and failure must leave it.
        StorePage page{"kept"};
        std::vector<ContentError> errors;
        EXPECT_EQ(ParseStorePage(c.text, "config/store.json", page, errors), c.ok);
        if (c.ok) {
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(page.storeUrl, c.url);
            continue;
        }
        // Fatal, because the lines below read errors[0].
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(page.storeUrl, "kept") << "a bad file changes nothing";
        EXPECT_EQ(errors[0].file, "config/store.json");
        EXPECT_EQ(errors[0].field, c.field);
        EXPECT_NE(errors[0].What().find(c.message), std::string::npos) << errors[0].What();
    }
}

TEST(StorePage, AFileThatIsNotThereIsNoStorePage) {
    StorePage page;
    std::vector<ContentError> errors;
    // True with no errors: a missing file is allowed, unlike a file that is there but bad.
    EXPECT_TRUE(LoadStorePage("/nonexistent/config/store.json", "store.json", page, errors));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(page.storeUrl, "");
}

TEST(StorePage, TheShippedFileReads) {
    StorePage page;
    std::vector<ContentError> errors;
    const std::string file = std::string(JF_SOURCE_CONTENT_DIR) + "/config/store.json";
    // The list is empty when loading fails without an error, so it is checked before its first
    // entry is read.
    EXPECT_TRUE(LoadStorePage(file, file, page, errors)) << (errors.empty() ? "" : errors[0].What());
    // An empty address would parse, but the shipped file has to name a page.
    EXPECT_FALSE(page.storeUrl.empty());
}

}  // namespace
}  // namespace jf
