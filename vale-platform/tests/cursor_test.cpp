/*
 * Drives the cursor cache against a fake window library that writes each call it gets into a list
 * of strings. A test applies a run of requests, then empties the list with take() and compares it,
 * so each comparison covers just the calls since the one before. Rejected pictures are followed on
 * two paths: the calls the library still sees, and the warning text captured from stderr.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vale_base/log.hpp"
#include "window/cursor.hpp"

using vale_platform::CursorBackend;
using vale_platform::CursorCache;
using vale_platform::CursorRequest;

namespace {

// Records what the cache asks of the window library.
class FakeCursors final : public CursorBackend {
public:
    std::vector<std::string> calls;
    std::vector<std::uint16_t> refuse;  // ids the library refuses

    // The call is recorded before the refusal is decided, so a refused picture still shows up as a
    // "create" in the list.
    std::expected<Handle, std::string> create(const CursorRequest& r) override {
        calls.push_back("create " + std::to_string(r.id));
        for (auto id : refuse)
            if (id == r.id) return std::unexpected(std::string("too big"));
        // The handle is the id plus one, so that id 0 would not become a null handle. set_custom
        // and destroy take the one off again: id 31 travels as 32 and is logged as "set 31".
        return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(r.id) + 1);
    }
    void set_default() override { calls.push_back("default"); }
    void set_custom(Handle c) override {
        calls.push_back("set " + std::to_string(reinterpret_cast<std::uintptr_t>(c) - 1));
    }
    void destroy(Handle c) override {
        calls.push_back("destroy " + std::to_string(reinterpret_cast<std::uintptr_t>(c) - 1));
    }
    std::vector<std::string> take() { return std::exchange(calls, {}); }
};

CursorRequest picture(std::uint16_t id, std::uint16_t w = 32, std::uint16_t h = 32) {
    CursorRequest r;
    r.id = id;
    r.width = w;
    r.height = h;
    r.rgba.assign(std::size_t{w} * h * 4, 0xFF);
    return r;
}

using Calls = std::vector<std::string>;

TEST(CursorCache, EachCursorIsMadeOnceAndReusedById) {
    // Declared outside the inner block so that it outlives the cache, whose destructor still calls
    // destroy on it.
    FakeCursors fake;
    {
        CursorCache cache(fake);
        cache.apply(picture(31));
        cache.apply(picture(31));
        EXPECT_EQ(fake.take(), (Calls{"create 31", "set 31"}));
        cache.apply(picture(32));
        cache.apply(picture(31));
        cache.apply(picture(32));
        EXPECT_EQ(fake.take(), (Calls{"create 32", "set 32", "set 31", "set 32"}));
        // Equal ids are equal pictures: the bytes of a known id are not looked at again.
        CursorRequest other = picture(32, 8, 8);
        cache.apply(other);
        EXPECT_EQ(fake.take(), Calls{});

        cache.apply(std::nullopt);
        cache.apply(std::nullopt);
        EXPECT_EQ(fake.take(), (Calls{"default"}));
        // Going back to the arrow keeps the cursors already made: 31 is set again with no second
        // create.
        cache.apply(picture(31));
        EXPECT_EQ(fake.take(), (Calls{"set 31"}));
    }
    EXPECT_EQ(fake.take(), (Calls{"destroy 31", "destroy 32"}));
}

TEST(CursorCache, RefusedPicturesShowTheArrowAfterOneWarning) {
    vale_base::install_logger({vale_base::Level::Warn, true});
    FakeCursors fake;
    fake.refuse = {40};
    CursorCache cache(fake);

    CursorRequest wrong = picture(33);
    wrong.rgba.resize(4000);  // not 32 × 32 × 4
    testing::internal::CaptureStderr();
    cache.apply(wrong);
    cache.apply(picture(34));
    cache.apply(wrong);
    const std::string log = testing::internal::GetCapturedStderr();
    // Picture 33 never reaches create, because its size is checked first. Its second apply still
    // switches from 34 to the arrow, but without a new warning.
    EXPECT_EQ(fake.take(), (Calls{"default", "create 34", "set 34", "default"}));
    EXPECT_NE(log.find("custom cursor 33 rejected: 4000 bytes do not make a 32×32 RGBA picture; using default arrow"),
              std::string::npos)
        << log;
    // Searches on from just after the first "rejected"; finding no other proves that the two
    // applies of 33 warned once.
    EXPECT_EQ(log.find("rejected", log.find("rejected") + 1), std::string::npos) << "warned twice: " << log;

    testing::internal::CaptureStderr();
    cache.apply(picture(40));
    cache.apply(picture(34));
    cache.apply(picture(40));
    const std::string refused = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fake.take(), (Calls{"create 40", "default", "set 34", "default"}));
    EXPECT_NE(refused.find("custom cursor 40 rejected: too big; using default arrow"), std::string::npos) << refused;

    // 4095 is no multiple of 4, so this fault differs from the 4000 bytes above, which are 1000
    // whole pixels where 1024 are needed.
    CursorRequest odd = picture(41);
    odd.rgba.resize(4095);
    EXPECT_EQ(vale_platform::cursor_image_fault(odd), "4095 bytes are not a whole number of RGBA pixels");
    CursorRequest hot = picture(42, 16, 16);
    hot.hotspot_x = 16;
    EXPECT_EQ(vale_platform::cursor_image_fault(hot), "hot spot (16, 0) lies outside the 16×16 picture");
    EXPECT_EQ(vale_platform::cursor_image_fault(picture(43, 0, 0)), "hot spot (0, 0) lies outside the 0×0 picture");
    EXPECT_FALSE(vale_platform::cursor_image_fault(picture(44)));
}

TEST(CursorCache, ForgetMakesTheNextApplySetTheCursorAgain) {
    FakeCursors fake;
    CursorCache cache(fake);
    cache.apply(picture(31));
    // Drops what the cache believes is showing, not the cursor it made: the next apply sets 31
    // again without creating it.
    cache.forget();
    cache.apply(picture(31));
    EXPECT_EQ(fake.take(), (Calls{"create 31", "set 31", "set 31"}));
    cache.apply(std::nullopt);
    cache.forget();
    cache.apply(std::nullopt);
    EXPECT_EQ(fake.take(), (Calls{"default", "default"}));
}

}  // namespace
