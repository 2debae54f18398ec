// The .res reader on images built by hand here, byte by byte as a resource compiler lays them
// out, and LoadString over their string tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "win16.h"

namespace {

using win16::kernel::FindResourceData;
using win16::kernel::ModuleInstance;
using win16::kernel::SetModuleResources;

class ResBuilder {
public:
    ResBuilder() { Add(Id(0), Id(0), {}); }  // the empty first entry

    static std::vector<uint8_t> Id(uint16_t n) { return {0xFF, 0xFF, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)}; }
    static std::vector<uint8_t> Name(const std::u16string& s) {
        std::vector<uint8_t> out;
        for (char16_t c : s) {
            out.push_back(static_cast<uint8_t>(c));
            out.push_back(static_cast<uint8_t>(c >> 8));
        }
        out.push_back(0);
        out.push_back(0);
        return out;
    }

    void Add(const std::vector<uint8_t>& type, const std::vector<uint8_t>& name, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> header;
        header.insert(header.end(), type.begin(), type.end());
        header.insert(header.end(), name.begin(), name.end());
        while ((8 + header.size()) % 4) header.push_back(0);
        Put32(header, 0);                  // DataVersion
        Put16(header, 0x1030);             // MemoryFlags
        Put16(header, 0x0409);             // LanguageId
        Put32(header, 0);                  // Version
        Put32(header, 0);                  // Characteristics
        Put32(bytes_, static_cast<uint32_t>(data.size()));
        Put32(bytes_, static_cast<uint32_t>(8 + header.size()));
        bytes_.insert(bytes_.end(), header.begin(), header.end());
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        while (bytes_.size() % 4) bytes_.push_back(0);
    }

    // A block of 16 strings; empty ones are a zero length.
    void AddStrings(uint16_t block, const std::vector<std::u16string>& strings) {
        std::vector<uint8_t> data;
        for (size_t i = 0; i < 16; ++i) {
            std::u16string s = i < strings.size() ? strings[i] : u"";
            Put16(data, static_cast<uint16_t>(s.size()));
            for (char16_t c : s) Put16(data, c);
        }
        Add(Id(6), Id(block), data);
    }

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    static void Put16(std::vector<uint8_t>& v, uint16_t x) {
        v.push_back(static_cast<uint8_t>(x));
        v.push_back(static_cast<uint8_t>(x >> 8));
    }
    static void Put32(std::vector<uint8_t>& v, uint32_t x) {
        Put16(v, static_cast<uint16_t>(x));
        Put16(v, static_cast<uint16_t>(x >> 16));
    }
    std::vector<uint8_t> bytes_;
};

class ResourceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Strings 1000-1015 are block 63; 1007 is entry 15 of block 62 + 1 = 63 too.
        std::vector<std::u16string> block63(16);
        block63[1000 % 16] = u"PWProtected";
        block63[1001 % 16] = u"control.ini";
        block63[1007 % 16] = u"ScreenSaver.ORVANEL";
        res_.AddStrings(63, block63);
        // Strings 16-31 are block 2.
        res_.AddStrings(2, {u"", u"caf\u00e9 \u20ac \u4e00 \u0178"});
        res_.Add(ResBuilder::Id(2), ResBuilder::Name(u"CANDLE"), {'B', 'M', 1, 2, 3});
        res_.Add(ResBuilder::Id(5), ResBuilder::Id(2003), {9, 9, 9});
        res_.Add(ResBuilder::Name(u"MYTYPE"), ResBuilder::Name(u"ODD"), {7});  // odd-length names pad
        res_.Add(ResBuilder::Id(14), ResBuilder::Id(100), {1, 2, 3, 4, 5, 6});
        SetModuleResources(res_.bytes().data(), res_.bytes().size());
    }
    void TearDown() override { SetModuleResources(nullptr, 0); }
    ResBuilder res_;
};

TEST_F(ResourceFileTest, FindsByNumberNameAndHashNumber) {
    auto bmp = FindResourceData(RT_BITMAP, "candle");
    ASSERT_TRUE(bmp);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bmp->data), bmp->size), std::string("BM\x01\x02\x03", 5));
    auto dlg = FindResourceData(RT_DIALOG, MAKEINTRESOURCE(2003));
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->size, 3u);
    auto byHash = FindResourceData(RT_DIALOG, "#2003");
    ASSERT_TRUE(byHash);
    EXPECT_EQ(byHash->data, dlg->data);
    auto custom = FindResourceData("mytype", "odd");
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->data[0], 7);
    EXPECT_EQ(FindResourceData("#14", "#100")->size, 6u);
    EXPECT_FALSE(FindResourceData(RT_DIALOG, MAKEINTRESOURCE(2000)));
    EXPECT_FALSE(FindResourceData(RT_ICON, "CANDLE"));
    EXPECT_FALSE(FindResourceData(RT_BITMAP, "#CANDLE"));
}

TEST_F(ResourceFileTest, FindLoadLockSizeFree) {
    auto before = win16::kernel::LoadedResourceCounts();
    HRSRC r = FindResource(ModuleInstance(), "CANDLE", RT_BITMAP);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SizeofResource(ModuleInstance(), r), 5u);
    HGLOBAL g = LoadResource(ModuleInstance(), r);
    ASSERT_NE(g, nullptr);
    auto* p = static_cast<const uint8_t*>(LockResource(g));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 'B');
    EXPECT_EQ(win16::kernel::LoadedResourceCounts().live, before.live + 1);
    EXPECT_FALSE(FreeResource(g));
    EXPECT_TRUE(FreeResource(g));  // already freed: recorded
    EXPECT_EQ(LockResource(g), nullptr);
    auto after = win16::kernel::LoadedResourceCounts();
    EXPECT_EQ(after.live, before.live);
    EXPECT_EQ(after.doubleFrees, before.doubleFrees + 1);
    EXPECT_EQ(FindResource(nullptr, "CANDLE", RT_BITMAP), nullptr);  // not our module
}

TEST_F(ResourceFileTest, LoadStringCopiesAtMostBufferMinusOne) {
    struct Case {
        UINT id;
        int size;
        const char* expected;
    } cases[] = {
        {1000, 22, "PWProtected"}, {1001, 13, "control.ini"}, {1007, 40, "ScreenSaver.ORVANEL"},
        {1001, 5, "cont"},         {1001, 1, ""},             {1001, 11, "control.in"},
        {1002, 20, ""},            {5000, 20, ""},            {17, 20, "caf\xE9 \x80 ? \x9F"},
        {16, 20, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.size));
        char buf[64];
        std::memset(buf, '#', sizeof buf);
        int n = LoadString(ModuleInstance(), c.id, buf, c.size);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
        EXPECT_STREQ(buf, c.expected);
        EXPECT_EQ(buf[c.size], '#');
    }
    char buf[4] = "xyz";
    EXPECT_EQ(LoadString(ModuleInstance(), 1001, buf, 0), 0);
    EXPECT_STREQ(buf, "xyz");
}

TEST(ResourceImage, DamagedImagesKeepTheGoodEntriesAndNeverReadPastTheEnd) {
    ResBuilder res;
    res.Add(ResBuilder::Id(10), ResBuilder::Id(1), {1, 2, 3, 4});
    size_t goodEnd = res.bytes().size();
    res.Add(ResBuilder::Id(10), ResBuilder::Id(2), std::vector<uint8_t>(100, 5));
    const std::vector<uint8_t>& all = res.bytes();
    for (size_t cut = 0; cut <= all.size(); ++cut) {
        // A copy of exactly cut bytes, so that ASan sees any read past it.
        std::vector<uint8_t> image(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(cut));
        SetModuleResources(image.data(), image.size());
        EXPECT_EQ(FindResourceData(RT_RCDATA, MAKEINTRESOURCE(1)).has_value(), cut >= goodEnd) << cut;
        EXPECT_EQ(FindResourceData(RT_RCDATA, MAKEINTRESOURCE(2)).has_value(), cut == all.size()) << cut;
    }
    // Sizes that claim more than there is.
    std::vector<uint8_t> bad = all;
    bad[goodEnd] = 0xFF;
    bad[goodEnd + 3] = 0x7F;
    SetModuleResources(bad.data(), bad.size());
    EXPECT_TRUE(FindResourceData(RT_RCDATA, MAKEINTRESOURCE(1)));
    EXPECT_FALSE(FindResourceData(RT_RCDATA, MAKEINTRESOURCE(2)));
    SetModuleResources(nullptr, 0);
}

}  // namespace
