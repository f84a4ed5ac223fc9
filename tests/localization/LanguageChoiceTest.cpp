/*
 * Checks how the interface language is chosen, stored and announced. AppLanguage takes a valid
 * stored setting first, then the preferred languages, then English; ScopedTestServices supplies
 * both sources, so tests can set them freely. InterfaceLanguage is one shared object that signals
 * each assignment, and since it outlives a test, those that change it set English again at the
 * end.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestServices.h"
#include "localization/AppLanguage.h"
#include "localization/InterfaceLanguage.h"

namespace qb {
namespace {

struct ChoiceCase {
    // No value means nothing is stored; the variant also allows a value that is not a string, such
    // as 7.
    std::optional<platform::SettingValue> stored;
    std::vector<std::string> preferred;
    AppLanguage::Value expected;
};

TEST(AppLanguage, CurrentFollowsStoredChoiceElseThePreferredLanguages)
{
    using namespace std::string_literals;
    // A stored value counts only when it matches exactly, so "RU" gives way to fr-FR. Of the
    // preferred languages the first supported one wins: de-DE is passed over for fr-CA. They match
    // by their beginning and by case, so "frr-DE" gives French while "RU-ru" is skipped for "es".
    const std::vector<ChoiceCase> cases = {
        {"ru"s, {"en-US"}, AppLanguage::ru},
        {"es"s, {}, AppLanguage::es},
        {"RU"s, {"fr-FR"}, AppLanguage::fr},
        {"ru-RU"s, {"es-419"}, AppLanguage::es},
        {""s, {"de-DE"}, AppLanguage::en},
        {" en"s, {"ru"}, AppLanguage::ru},
        {7LL, {"ru-RU"}, AppLanguage::ru},
        {std::nullopt, {"de-DE", "fr-CA", "en-US"}, AppLanguage::fr},
        {std::nullopt, {"en-GB", "ru-RU"}, AppLanguage::en},
        {std::nullopt, {"de-DE"}, AppLanguage::en},
        {std::nullopt, {}, AppLanguage::en},
        {std::nullopt, {"frr-DE", "ru"}, AppLanguage::fr},
        {std::nullopt, {"RU-ru", "es"}, AppLanguage::es},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so no stored value carries over to the next.
        test::ScopedTestServices services(c.preferred);
        if (c.stored) {
            services.settings().setValue(AppLanguage::settingsKey, *c.stored);
        }

        EXPECT_EQ(AppLanguage::current(), c.expected);

        // Reading never writes: the stored entry stays exactly as it was, or absent.
        EXPECT_EQ(services.settings().value(AppLanguage::settingsKey), c.stored);
    }
}

TEST(AppLanguage, FallbackIsReadAfreshOnEveryCall)
{
    test::ScopedTestServices services({"ru-RU"});
    EXPECT_EQ(AppLanguage::current(), AppLanguage::ru);

    services.languages().setLanguages({"es-ES"});
    EXPECT_EQ(AppLanguage::current(), AppLanguage::es);
    // The fallback must not be saved, or it would hide later changes of the preferred languages.
    EXPECT_FALSE(services.settings().value(AppLanguage::settingsKey).has_value());
}

TEST(AppLanguage, SetCurrentStoresTheRawValue)
{
    test::ScopedTestServices services({"ru-RU"});
    AppLanguage::setCurrent(AppLanguage::es);

    EXPECT_EQ(services.settings().string(AppLanguage::settingsKey), "es");
    // The stored choice now wins over the preferred ru-RU.
    EXPECT_EQ(AppLanguage::current(), AppLanguage::es);
    EXPECT_EQ(currentStrings().error("x"), "Error: x");
}

TEST(AppLanguage, RawValuesAreExact)
{
    for (AppLanguage::Value value : AppLanguage::allCases) {
        const AppLanguage language(value);
        EXPECT_EQ(AppLanguage::fromRawValue(language.rawValue()), language);
    }
    // Case, region suffixes and surrounding spaces are not forgiven.
    for (const char* raw : {"", "EN", "en-US", " en", "en ", "russian"}) {
        SCOPED_TRACE(raw);
        EXPECT_FALSE(AppLanguage::fromRawValue(raw).has_value());
    }
}

TEST(InterfaceLanguage, AnnouncesEveryAssignmentAfterStoringIt)
{
    InterfaceLanguage& holder = InterfaceLanguage::shared();
    std::vector<std::string> seen;
    // Without a context object the lambda runs directly inside setLanguage, so seen is filled by
    // the time each call returns.
    auto connection = QObject::connect(&holder, &InterfaceLanguage::languageChanged, [&](AppLanguage::Value value) {
        // Observers read the holder itself: the new value must already be there.
        EXPECT_EQ(holder.language(), value);
        seen.push_back(holder.s().cancel.str());
    });

    holder.setLanguage(AppLanguage::ru);
    // Assigning the same language again is announced too, hence "Отмена" twice in the expected
    // list.
    holder.setLanguage(AppLanguage::ru);
    holder.setLanguage(AppLanguage::fr);
    // The lambda refers to locals of this test while the holder lives on, so it must be
    // disconnected before they go.
    QObject::disconnect(connection);

    EXPECT_EQ(seen, (std::vector<std::string> {"Отмена", "Отмена", "Annuler"}));
    holder.setLanguage(AppLanguage::en);
}

TEST(InterfaceLanguage, SavesTheChoiceBeforeAnnouncingIt)
{
    test::ScopedTestServices services;
    InterfaceLanguage& holder = InterfaceLanguage::shared();
    // Stays without a value if the signal never comes, or if it comes before the setting is
    // written.
    std::optional<std::string> savedWhenAnnounced;
    auto connection = QObject::connect(&holder, &InterfaceLanguage::languageChanged,
        [&] { savedWhenAnnounced = services.settings().string(AppLanguage::settingsKey); });
    holder.setLanguage(AppLanguage::fr);
    QObject::disconnect(connection);

    EXPECT_EQ(savedWhenAnnounced, "fr");
    EXPECT_EQ(AppLanguage::current(), AppLanguage::fr);
    holder.setLanguage(AppLanguage::en);
}

TEST(InterfaceLanguage, SharedIsOneInstanceAcrossThreads)
{
    InterfaceLanguage* fromThread = nullptr;
    std::thread other([&] { fromThread = &InterfaceLanguage::shared(); });
    InterfaceLanguage* here = &InterfaceLanguage::shared();
    // The join must come before the comparison, as it makes the other thread's write to fromThread
    // visible here.
    other.join();
    EXPECT_EQ(fromThread, here);
}

} // namespace
} // namespace qb
