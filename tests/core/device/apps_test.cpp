/*
 * Tests the parsers that turn Android package-manager and dumpsys output into app records, along
 * with install-flag building and permission labels. Captured outputs come from fixture files read
 * through device_fixture. Inline cases pin how each parser treats malformed lines, repeated keys,
 * out-of-range numbers and non-ASCII whitespace.
 */
#include <gtest/gtest.h>

#include "device/apps.h"
#include "device_fixtures.h"

using namespace tarvintel_core;
using apps::PermissionState;

// "pm list packages -f": a path holding "=", a line without path, a line
// with an empty package, a linker warning.
TEST(ParsePackageList, ReadsPackagesAndApkPaths) {
    const auto packages = apps::parse_package_list(device_fixture("pm_list_packages_f.txt"));
    ASSERT_EQ(packages.size(), 5u);
    EXPECT_EQ(packages[0].package, "com.example");
    // The path keeps its own '=' characters, so the path and the package are split at the last
    // '='.
    EXPECT_EQ(packages[0].apk_path, "/data/app/~~x9Q==/com.example-1/base.apk");
    EXPECT_EQ(packages[3].package, "android.auto_generated_rro_vendor__");
    EXPECT_EQ(packages[4].package, "com.example.nopath");
    EXPECT_FALSE(packages[4].apk_path);
    for (const auto& p : packages) {
        // This parser fills only package and path; the other fields stay unset and is_system stays
        // false.
        EXPECT_FALSE(p.label || p.version_name || p.version_code || p.uid);
        EXPECT_FALSE(p.is_system);
    }
}

TEST(ParsePackageList, LineEdgeCases) {
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, std::optional<std::string>>> expected;
    } cases[] = {
        {"", {}},
        {"Error: unknown option\n", {}},
        {"  package:com.a \r\n", {{"com.a", std::nullopt}}},
        {"package:/system/app/Foo.apk=\n", {}},
        {"package:=com.b\n", {{"com.b", std::nullopt}}},
        {"package: /x.apk = com.c\n", {{"com.c", "/x.apk"}}},
        {"Package:com.d\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto packages = apps::parse_package_list(c.text);
        std::vector<std::pair<std::string, std::optional<std::string>>> got;
        for (const auto& p : packages) got.emplace_back(p.package, p.apk_path);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(InstallFlags, FixedOrder) {
    EXPECT_TRUE(apps::install_flags({}).empty());
    // The four switches map to -r, -d, -g and -s, and the output keeps that order whatever is set;
    // here the first and third switches give -r then -g.
    EXPECT_EQ(apps::install_flags({true, false, true, false}), (std::vector<std::string>{"-r", "-g"}));
    EXPECT_EQ(apps::install_flags({true, true, true, true}), (std::vector<std::string>{"-r", "-d", "-g", "-s"}));
}

TEST(ParseDumpsysPackage, ReadsTheFirstValues) {
    const auto details = apps::parse_dumpsys_package(device_fixture("dumpsys_package_example.txt"));
    // The fixture yields version name 3.0.5, version code 305 and user id 10087.
    EXPECT_EQ(details, (apps::DumpsysAppDetails{"3.0.5", 305, 10087}));

    struct Case {
        const char* text;
        apps::DumpsysAppDetails expected;
    } cases[] = {
        {"versionName=1.0 versionName=2.0", {"1.0", std::nullopt, std::nullopt}},
        {"versionName= versionName=2.0", {"2.0", std::nullopt, std::nullopt}},
        {"versionCode=123abc userId=x userId=42", {std::nullopt, 123, 42}},
        {"versionCode=99999999999999999999 versionCode=7", {std::nullopt, 7, std::nullopt}},
        {"userId=4294967296 userId=1000", {std::nullopt, std::nullopt, 1000}},
        {"sharedUserId=1000 xversionName=9", {}},
        {"a,versionName=9", {}},
        {"\u3000versionName=中文\u00A0userId=5", {"中文", std::nullopt, 5}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(apps::parse_dumpsys_package(c.text), c.expected);
    }
}

TEST(ParseRuntimePermissions, ReadsOnlyTheFirstSection) {
    const auto permissions = apps::parse_runtime_permissions(device_fixture("dumpsys_package_example.txt"));
    // These four come from the fixture's first runtime-permissions section only.
    EXPECT_EQ(permissions, (std::vector<PermissionState>{{"android.permission.CAMERA", true, true},
                                                         {"android.permission.RECORD_AUDIO", false, true},
                                                         {"android.permission.POST_NOTIFICATIONS", false, true},
                                                         {"android.permission.READ_EXTERNAL_STORAGE", true, true}}));
}

TEST(ParseRuntimePermissions, SectionEdgeCases) {
    struct Case {
        const char* label;
        const char* text;
        std::vector<PermissionState> expected;
    } cases[] = {
        {"no section", "install permissions:\n  android.permission.INTERNET: granted=true\n", {}},
        {"header must be the whole line", "  runtime permissions: none\n    a: granted=true\n", {}},
        {"blank lines, lines without colon or granted are skipped",
         "  runtime permissions:\r\n\r\n    junk\r\n    : granted=true\r\n    b: flags=[ ]\r\n    c: granted=TRUE\r\n",
         {{"c", false, true}}},
        {"same indentation ends it",
         "  runtime permissions:\n    a: granted=true\n  b: granted=true\n    c: granted=true\n",
         {{"a", true, true}}},
        {"shallower indentation ends it",
         "    runtime permissions:\n      a: granted=false\n  User 10:\n",
         {{"a", false, true}}},
        {"header at the end", "x\nruntime permissions:", {}},
        {"header at the start without indent", "runtime permissions:\n a: granted=true\n", {{"a", true, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(apps::parse_runtime_permissions(c.text), c.expected);
    }
}

TEST(PermissionLabel, ShortNamesAndLabels) {
    struct Case {
        const char *name, *label;
    } cases[] = {{"android.permission.CAMERA", "相机"},
                 {"android.permission.INTERNET", "INTERNET"},
                 {"camera", "camera"},
                 {"CAMERA", "相机"},
                 {"android.permission.ACCESS_FINE_LOCATION", "精确定位"},
                 {"android.permission.POST_NOTIFICATIONS", "通知"},
                 {"com.example.", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(apps::permission_label(c.name), c.label);
    }
}
