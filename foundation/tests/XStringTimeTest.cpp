/*
 * Covers text helpers, number formatting, maths, random numbers and time conversion, mostly by
 * comparing results with worked values. Several of these depend on state of the whole process: the
 * time zone, the global locale and the engine's random generator. Tests that change the zone or
 * locale put the old one back, the zone through a scope object. Expected values are chosen at
 * edges such as halves, range ends and day boundaries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <locale>
#include <optional>
#include <string>
#include <thread>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "foundation/XMath.h"
#include "foundation/XString.h"
#include "foundation/XTime.h"

namespace {

// Pins the process's local zone for one test and puts the previous one back.
class ZoneScope {
 public:
  explicit ZoneScope(const char* tz) {
    const char* old = std::getenv("TZ");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    if (old) mOld = old;
    setenv("TZ", tz, 1);
    // Makes the C library take up the new TZ value.
    tzset();
  }
  ~ZoneScope() {
    // A variable that was absent is removed again, since an empty TZ is not the same as none.
    if (mOld) setenv("TZ", mOld->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> mOld;
};

// A locale whose decimal mark is ',' (as a user's phone might have it).
struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The byte value 3, not the digit: groups of three, so 1234567 would print as 1.234.567 if the
  // locale were used.
  std::string do_grouping() const override { return "\3"; }
};

}  // namespace

TEST(XStringTest, OrdinalTests) {
  EXPECT_TRUE(XString::StringStartWith("Assets/Res", "assets", true));
  EXPECT_FALSE(XString::StringStartWith("Assets/Res", "assets", false));
  // An empty prefix matches, but an empty search text below is never contained.
  EXPECT_TRUE(XString::StringStartWith("abc", ""));
  EXPECT_FALSE(XString::StringStartWith("ab", "abc"));

  EXPECT_FALSE(XString::StringContains("abc", ""));
  EXPECT_FALSE(XString::StringContains(std::nullopt, "a"));
  EXPECT_TRUE(XString::StringContains("xxABCxx", "abc", true));
  EXPECT_FALSE(XString::StringContains("xxABCxx", "abc", false));

  // Two absent texts are not the same, while two empty ones are.
  EXPECT_FALSE(XString::StringSameWith(std::nullopt, std::nullopt));
  EXPECT_TRUE(XString::StringSameWith("", ""));
  EXPECT_TRUE(XString::StringSameWith(".JET", ".jet", true));
  EXPECT_FALSE(XString::StringSameWith(".jet", ".je", true));
  // Case folding is ASCII only: multi-byte letters compare as bytes.
  EXPECT_FALSE(XString::StringSameWith("\xC3\x84", "\xC3\xA4", true));
}

TEST(XStringTest, HexStringToColor) {
  // Pairs are red, green, blue, alpha, and 0x80 is 128 of 255.
  EXPECT_EQ(XString::HexStringToColor("ff000080"), engine::Color(1, 0, 0, 128.0f / 255.0f));
  // Six digits are not read as an opaque colour; the result is all zeros.
  EXPECT_EQ(XString::HexStringToColor("ff0000"), engine::Color(0, 0, 0, 0));
  EXPECT_EQ(XString::HexStringToColor("FFzz0000"), engine::Color(1, 0, 0, 0));  // bad pair reads 0, no crash
}

TEST(XStringTest, UTF8ToUTF16EscapesOnlyTheCjkRange) {
  EXPECT_EQ(XString::UTF8ToUTF16("a\xE4\xB8\x80z"), "a\\u4E00z");                   // U+4E00
  // The neighbours just outside U+4E00 to U+9FBB stay as they are.
  EXPECT_EQ(XString::UTF8ToUTF16("\xE4\xB7\xBF\xE9\xBE\xBC"), "\xE4\xB7\xBF\xE9\xBE\xBC");  // U+4DFF, U+9FBC
  EXPECT_EQ(XString::UTF8ToUTF16("\xE9\xBE\xBB"), "\\u9FBB");
  EXPECT_EQ(XString::UTF8ToUTF16("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");  // outside the BMP: copied
  EXPECT_EQ(XString::UTF8ToUTF16("\xE4\xB8"), "\xE4\xB8");                  // truncated: bytes kept
  EXPECT_EQ(XString::UTF8ToUTF16(""), "");
}

TEST(XStringTest, StringConcatTextForms) {
  EXPECT_EQ(XString::StringConcat(nullptr, 5), "5");
  const char* missing = nullptr;
  std::optional<std::string> none;
  // Null and empty parts add nothing. The float prints as 0.1, without the extra digits it would
  // show when widened to double.
  EXPECT_EQ(XString::StringConcat(missing, "a", none, std::string("b"), 'c', true, -3, 2.5, 0.1f), "abcTrue-32.50.1");
  EXPECT_EQ(XString::StringConcat(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13), "12345678910111213");
}

TEST(XStringTest, CacheConcatKeepsOnlySmallBuilders) {
  std::string result;
  // A fresh thread starts with an empty cache, whatever earlier tests cached on theirs.
  std::thread([&] {
    EXPECT_EQ(XStringBuilderCache::CachedCapacity(), 0u);
    EXPECT_EQ(XString::StringCacheConcat("a/", "b", 3), "a/b3");
    const size_t cached = XStringBuilderCache::CachedCapacity();
    EXPECT_GE(cached, 256u);
    EXPECT_LE(cached, XStringBuilderCache::kMaxCachedCapacity);
    // A builder that grew past 512 is dropped, the cache stays empty afterwards.
    result = XString::StringCacheConcat(std::string(600, 'x'), "y");
    EXPECT_EQ(XStringBuilderCache::CachedCapacity(), 0u);
  }).join();
  EXPECT_EQ(result.size(), 601u);
}

TEST(XNumberTextTest, PointWhateverTheLocale) {
  // The locale object owns the facet and deletes it, so nothing has to be freed here.
  const std::locale old = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  EXPECT_EQ(XString::StringConcat(1234.5, " ", 1234567), "1234.5 1234567");
  EXPECT_EQ(XNumberText::ParseDouble("0.25"), 0.25);
  EXPECT_EQ(XNumberText::ParseDouble("0,25"), std::nullopt);
  // Put back before the remaining checks. The checks above do not end the test on failure, so this
  // line is still reached.
  std::locale::global(old);

  EXPECT_EQ(XNumberText::ParseInt32("-42"), -42);
  // The whole text must be the number: no spaces, plus sign or fraction, and no value beyond 32
  // bits.
  for (const char* bad : {"", " 1", "1 ", "+1", "1.0", "99999999999", "x"}) {
    EXPECT_EQ(XNumberText::ParseInt32(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(XNumberText::Format(std::numeric_limits<double>::infinity()), "Infinity");
}

TEST(XMathTest, Double45dotHalvesAwayFromZero) {
  struct Case {
    double in;
    int dots;
    // 0.125 is exact in binary, so 12.5 is a true half and rounds to 13, or to -13 when negative.
    // 1e16 + 2 must come back unchanged, although times 1000 it would exceed a 64-bit integer.
    double out;
  } cases[] = {{0.125, 2, 0.13}, {-0.125, 2, -0.13}, {-2.5, 0, -3}, {2.4999, 0, 2}, {1e16 + 2, 3, 1e16 + 2},
               {123.456789, 4, 123.4568}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(XMath::Double45dot(c.in, c.dots), c.out) << c.in;
  EXPECT_FLOAT_EQ(XMath::Float45dot(0.125f, 2), 0.13f);
  EXPECT_THROW(XMath::Double45dot(1, 16), std::out_of_range);
  EXPECT_THROW(XMath::Double45dot(1, -1), std::out_of_range);
  EXPECT_NEAR(XMath::CalcTriAngleLine(2, 30), 1.0f, 1e-6);
  EXPECT_NEAR(XMath::Radian2Angle(XMath::Angle2Radian(45)), 45.0f, 1e-5);
}

TEST(XMathTest, VectorsBoundsAndCrossings) {
  using engine::Vector3;
  EXPECT_EQ(XMath::Abs({-1, 2, -3}), Vector3(1, 2, 3));
  // Rounds down to a multiple of 2, not towards zero: -0.5 becomes -2.
  EXPECT_EQ(XMath::Quantize({2.5f, -0.5f, 7}, 2), Vector3(2, -2, 6));
  EXPECT_EQ(XMath::Float45dot(Vector3(0.125f, -0.125f, 1), 2), Vector3(0.13f, -0.13f, 1));

  // A box of size (2, 4, 6) turned 90 degrees about y and moved: x and z sizes swap.
  const auto mat = engine::Matrix4x4::TRS({10, 0, 0}, engine::Quaternion::Euler({0, 90, 0}), {1, 1, 1});
  // The turn takes the centre (1, 0, 0) to (0, 0, -1), and the move then adds 10 to x.
  const engine::Bounds world = XMath::GetWorldBounds(mat, engine::Bounds({1, 0, 0}, {2, 4, 6}));
  EXPECT_EQ(world.center, Vector3(10, 0, -1));
  EXPECT_EQ(world.size(), Vector3(6, 4, 2));

  // The direction need not have length 1: five steps of (0, -2, 2) bring y from 10 to 0 and z to
  // 10.
  EXPECT_EQ(XMath::CalcLineToPlaneYCrossPoint({0, 10, 0}, {0, -2, 2}, 0), Vector3(0, 0, 10));
  EXPECT_EQ(XMath::CalcLineToPlaneYCrossPoint({0, 10, 0}, {0, -1, 1}, 4), Vector3(0, 4, 6));
  // A horizontal line never reaches the plane. The result is not finite, so a caller has to test
  // for that.
  EXPECT_FALSE(std::isfinite(XMath::CalcLineToPlaneYCrossPoint({0, 1, 0}, {1, 0, 0}, 0).x));

  // The rectangle is given by one corner and its two neighbours, and its edges count as inside.
  EXPECT_TRUE(XMath::IsPointInWorldRect({1, 0, -1}, {0, 0, 0}, {2, 0, 0}, {0, 0, -2}));
  EXPECT_TRUE(XMath::IsPointInWorldRect({2, 0, -2}, {0, 0, 0}, {2, 0, 0}, {0, 0, -2}));  // corner
  EXPECT_FALSE(XMath::IsPointInWorldRect({2.1f, 0, -1}, {0, 0, 0}, {2, 0, 0}, {0, 0, -2}));

  // The distance equals the radius, and touching counts as crossing.
  EXPECT_TRUE(XMath::IsLineCrossCircle({-5, 0, 0}, {5, 0, 0}, {0, 0, 1}, 1));
  EXPECT_FALSE(XMath::IsLineCrossCircle({-5, 0, 0}, {5, 0, 0}, {0, 0, 1.5f}, 1));
  EXPECT_FALSE(XMath::IsLineCrossCircle({-5, 0, 0}, {-3, 0, 0}, {0, 0, 0}, 1));  // clamped to the end
  EXPECT_TRUE(XMath::IsLineCrossCircle({3, 0, 0}, {3, 0, 0}, {3, 0.5f, 0}, 1));   // length 0: begin point

  engine::LogCapture log;
  EXPECT_EQ(XMath::CalPlaneLineIntersectPoint({0, 1, 0}, {0, 2, 0}, {0, -1, 0}, {3, 5, 3}), Vector3(3, 2, 3));
  EXPECT_TRUE(log.Lines().empty());
  // The direction runs along the plane, so zero is returned and an error logged. Zero could also
  // be a real point, so only the log tells them apart.
  EXPECT_EQ(XMath::CalPlaneLineIntersectPoint({0, 1, 0}, {0, 2, 0}, {1, 0, 0}, {3, 5, 3}), Vector3::zero());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "the line not intersect the plane"));
}

TEST(XMathTest, CameraOverGroundTarget) {
  engine::World world;
  auto* target = engine::GameObject::Create("target")->transform();
  auto* cam = engine::GameObject::Create("cam")->transform();
  target->set_position({4, 3, 5});  // its own height is not used
  cam->set_position({0, 10, 0});
  cam->LookAt({10, 0, 0});  // 45 degrees down towards +x
  const engine::Vector3 pos = XMath::CalcPlanePosToCamPos(*target, *cam);
  // Looking 45 degrees down from height 10, the camera meets the ground 10 further along x. To hit
  // x = 4 it must stand at 4 - 10 = -6, keeping its height.
  EXPECT_EQ(pos, engine::Vector3(-6, 10, 5));
  // From there the camera's forward line meets the ground at the target's x and z.
  cam->set_position(pos);
  EXPECT_EQ(XMath::CalcCameraToPlaneYCrossPoint(*cam, 0), engine::Vector3(4, 0, 5));
}

TEST(XMathTest, CalcLongValRoundsOperandsFirst) {
  // 0.7f widened to double is slightly below 0.7, and the product would truncate to 69. Rounding
  // the operand first gives 70.
  EXPECT_EQ(XDoubleCalc::CalcLongVal(100, true, XDoubleCalc::Mul, 0.7f), 70);
  // The flag chooses the direction: 3.33 goes down to 3 with true and up to 4 with false.
  EXPECT_EQ(XDoubleCalc::CalcLongVal(10, true, XDoubleCalc::Div, 3), 3);
  EXPECT_EQ(XDoubleCalc::CalcLongVal(10, false, XDoubleCalc::Div, 3), 4);
  EXPECT_EQ(XDoubleCalc::CalcLongVal(10, true, 9, 3), 0);  // unknown op
  // Applied from left to right without precedence: 10 + 5 - 3 = 12, times 2, divided by 4, plus
  // 0.5 is 6.5, cut to 6.
  EXPECT_EQ(XDoubleCalc::CalcLongVal(10, true, 1, 5, 2, 3, 3, 2, 4, 4, 1, 0.5f), 6);
  EXPECT_EQ(XDoubleCalc::CalcLongVal(10, true, XDoubleCalc::Div, 0), 0);  // non-finite
}

TEST(XMathTest, RandomStaysInRange) {
  XRandom::Seed(7);
  for (int i = 0; i < 200; ++i) {
    const int v = XRandom::Random(3, 6);
    EXPECT_GE(v, 3);
    // The upper bound is excluded, except that an empty range returns the bound itself.
    EXPECT_LT(v, 6);
  }
  EXPECT_EQ(XRandom::Random(4, 4), 4);
}

TEST(XMathTest, RandomSharesTheEngineGenerator) {
  // Seeding either side repeats both: there is one generator.
  engine::Random::InitState(9);
  const int first = XRandom::Random(0, 1 << 20);
  const float second = engine::Random::value();
  XRandom::Seed(9);
  // The draws must come in the same order as above, because each one advances the shared
  // generator.
  EXPECT_EQ(engine::Random::Range(0, 1 << 20), first);
  EXPECT_EQ(engine::Random::value(), second);
}

TEST(XTimeTest, ClockReadings) {
  const int64_t ms = XTime::GetTimeMilliSeconds();
  const int64_t tick = XTime::GetTimeTick();
  // Both readings are in milliseconds but count from different starts. The tolerance covers the
  // time between the two calls.
  EXPECT_NEAR(static_cast<double>(tick - ms), 62135596800000.0, 5000.0);
  EXPECT_NEAR(static_cast<double>(XTime::GetTimestamp()), ms / 1000.0, 2.0);
}

TEST(XTimeTest, UtcDayStartAndFormat) {
  ZoneScope zone("XST-8");  // the UTC forms ignore the zone
  // 90000 is one hour into the second day, whose start is 86400. The second argument is added to
  // that start.
  EXPECT_EQ(XTime::TimestampToUTCDateZero(90000, 0), 86400u);
  EXPECT_EQ(XTime::TimestampToUTCDateZero(90000, 3600), 90000u);
  EXPECT_EQ(XTime::TimestampFormatUTC(1593604800, "yyyy-MM-dd HH:mm:ss"), "2020-07-01 12:00:00");
  // Quoted text and a character after a backslash are copied literally, so neither the quoted d
  // nor the y is taken as a date field.
  EXPECT_EQ(XTime::TimestampFormatUTC(1593604800, "'d='d MMM yy, dddd h tt \\y"), "d=1 Jul 20, Wednesday 12 PM y");
}

// The local forms under two zones: the offset is the one at the epoch, applied as whole seconds.
TEST(XTimeTest, LocalFormsUnderTwoZones) {
  struct Zone {
    // The sign in TZ text is reversed: "XST-8" lies eight hours ahead of UTC.
    const char* tz;
    int64_t offset;
    const char* tightOfZero;
    uint32_t dateZeroOf864000Plus3600;
  } zones[] = {{"XST-8", 8 * 3600, "19700101080000", 864000},   // 1970-01-11 09:00 local -> 01-11
               {"EST5", -5 * 3600, "19691231190000", 777600}};  // 1970-01-10 20:00 local -> 01-10
  for (const auto& z : zones) {
    // Inside the loop body, so the previous zone is restored before the next one is set.
    ZoneScope zone(z.tz);
    SCOPED_TRACE(z.tz);
    EXPECT_EQ(XTime::LocalEpochOffsetSeconds(), z.offset);
    EXPECT_EQ(XTime::TimestampTightToLocal(0), z.tightOfZero);
    // The result is midnight of the local date counted as if it were UTC, without taking the
    // offset off again. That is why both zones give multiples of 86400.
    EXPECT_EQ(XTime::TimestampToLocalDateZero(864000 + 3600, 0), z.dateZeroOf864000Plus3600);
    EXPECT_EQ(XTime::TimestampToLocalDateZero(864000 + 3600, 60), z.dateZeroOf864000Plus3600 + 60);
    for (int64_t t : {int64_t{0}, int64_t{1}, int64_t{1593604800}, int64_t{2147483647}, int64_t{4294967295},
                      int64_t{4291747199}}) {
      // Going to text and back must lose nothing, even for values beyond the signed 32-bit range.
      EXPECT_EQ(XTime::TightLocalToTimestamp(XTime::TimestampTightToLocal(t)), t) << t;
    }
    EXPECT_EQ(XTime::TimestampFormatLocal(0, "HH:mm"), std::string(z.tightOfZero).substr(8, 2) + ":00");
  }
}

TEST(XTimeTest, DaylightSavingAfterTheEpochIsNotApplied) {
  ZoneScope zone("EST5EDT,M3.2.0,M11.1.0");  // New York rules: summer time in July
  // 2020-07-01 12:00 UTC is 08:00 on a New York wall clock, but the epoch offset (-5 h) gives 07:00.
  EXPECT_EQ(XTime::TimestampTightToLocal(1593604800), "20200701070000");
}

TEST(XTimeTest, TightTextThatDoesNotRead) {
  ZoneScope zone("XST-8");
  // Failure returns 0, which is also the correct answer for the local text of the epoch, so a
  // caller cannot tell the two apart.
  EXPECT_EQ(XTime::TightLocalToTimestamp(""), 0);
  EXPECT_EQ(XTime::TightLocalToTimestamp("19700101080"), 0);               // 11 characters
  EXPECT_EQ(XTime::TightLocalToTimestamp("197001010800"), 0);              // no seconds field: 0 s
  // Proves that twelve characters are really read: one minute past the epoch gives 60, not the
  // failure value.
  EXPECT_EQ(XTime::TightLocalToTimestamp("197001010801"), 60);
  EXPECT_EQ(XTime::TightLocalToTimestamp("19701301080000"), 0);            // month 13
  EXPECT_EQ(XTime::TightLocalToTimestamp("1970x101080000"), 0);            // not digits
  EXPECT_EQ(XTime::TimestampFormatLocal(INT64_MAX, "yyyy").size(), 4u);    // clamped, no overflow
}
