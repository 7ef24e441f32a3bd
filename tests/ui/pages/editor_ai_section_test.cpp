/*
 * Tests the editor's AI section against a real draft and a fake analysis service. A click on the
 * analyse button sends the draft's entry to the fake, whose answer is then looked for in the
 * draft, in the section's blocks and tag pills, and in the toast. The fixture puts the fake into
 * the container before a section is made, and tests set the answer before they click. Other tests
 * change visibility settings, width, export state or language and check that the section follows.
 */
#include "ui/pages/editor_ai_section.h"
#include "ui/pages/editor_attachment_card.h"

#include "core/ai/diary_ai_providers.h"
#include "core/ai/diary_ai_service.h"
#include "core/localization/app_strings.h"
#include "core/settings/diary_ai_visibility_controller.h"
#include "core/settings/settings_providers.h"
#include "kit/action_button.h"
#include "kit/pill.h"

#include "editor_parts_fixture.h"
#include "editor_test_gate.h"

#include <QLabel>
#include <QTest>

#include <qcoro/qcorosignal.h>

namespace velmora {
namespace {

const AppStrings en{QLocale(QLocale::English)};

// Answers analyses with what the test sets; can hold an answer back.
class FakeDiaryAiService : public DiaryAiService {
public:
    struct Call {
        DiaryEntry entry;
        bool emotional, suggestion, chinese;
    };
    explicit FakeDiaryAiService(AppContainer& container)
        : DiaryAiService(container, std::nullopt) {}

    // The call is recorded before the wait, so a test can count requests while an answer is held
    // back. The answer is read only after the gate opens, so the value set at that moment is the
    // one returned.
    QCoro::Task<DiaryAiResult> analyzeEntry(DiaryEntry entry, bool emotional, bool suggestion,
                                            bool chinese) override {
        calls.push_back({entry, emotional, suggestion, chinese});
        if (hold) co_await qCoro(&gate, &test::Gate::opened);
        co_return answer;
    }

    DiaryAiResult answer;
    bool hold = false;
    test::Gate gate;
    std::vector<Call> calls;
};

// Leaves analyzedAt alone, so a test that expects a time there must get it from the section's own
// stamping.
DiaryEntryAiAnalysis analysisWith(QString overview, QStringList tags,
                                  std::optional<QString> emotional = std::nullopt,
                                  std::optional<QString> suggestion = std::nullopt) {
    DiaryEntryAiAnalysis analysis;
    analysis.overviewText = std::move(overview);
    analysis.suggestedTags = std::move(tags);
    analysis.emotionalSupportText = std::move(emotional);
    analysis.questionSuggestionText = std::move(suggestion);
    return analysis;
}

// The creation date, 1 April 2026, differs from the fixture's clock, 3 May 2026, so the two cannot
// be mistaken for each other in a check.
DiaryEntry storedEntry(std::optional<DiaryEntryAiAnalysis> analysis, QStringList tags = {}) {
    DiaryEntry entry;
    entry.id = QStringLiteral("e1");
    entry.title = QStringLiteral("Walk");
    entry.createdAt = QDateTime(QDate(2026, 4, 1), QTime(8, 0));
    entry.tags = std::move(tags);
    entry.aiAnalysis = std::move(analysis);
    return entry;
}

class EditorAiSectionTest : public test::EditorPartsTest {
protected:
    // The fake is kept in ai as well as handed to the container, so tests can set answers and read
    // calls on the same object the section uses.
    void SetUp() override {
        EditorPartsTest::SetUp();
        ai = std::make_shared<FakeDiaryAiService>(container);
        container.overrideWith(diaryAiServiceProvider, std::shared_ptr<DiaryAiService>(ai));
    }
    // The window is the parent and deletes the section unless a test does so first. The section is
    // given a plain pointer to the current draft, so a test that wants another draft must replace
    // it before calling this. The clock is read at each stamping, not copied here.
    EditorAiSection* makeSection(int width = 600) {
        auto* section = new EditorAiSection(draft.get(), context(), &window);
        section->setClock([this] { return clock; });
        section->resize(width, 700);
        section->show();
        return section;
    }
    static ActionButton* analyzeButton(QWidget* section) {
        return section->findChild<ActionButton*>(QStringLiteral("editor-ai-analyze-button"));
    }
    // Lists the blocks not hidden themselves, by the part of the name after the 16-character
    // prefix: "editor-ai-block-tags" gives "tags". isHidden() looks at the widget's own flag, so a
    // block still counts when only a parent such as the collapsed body is hidden.
    static QStringList blocks(QWidget* section) {
        QStringList keys;
        for (auto* w : section->findChildren<QWidget*>()) {
            if (w->objectName().startsWith(QStringLiteral("editor-ai-block-")) && !w->isHidden())
                keys << w->objectName().mid(16);
        }
        return keys;
    }
    // Unlike blocks(), this does not filter out hidden widgets, so an empty list means that no
    // pill exists at all.
    static QStringList pills(QWidget* section) {
        QStringList labels;
        for (auto* pill : section->findChildren<Pill*>()) labels << pill->text();
        return labels;
    }
    // Takes only the companion switch's provider type; tests set the other switches through the
    // container directly. It returns once the change has finished, so checks can follow at once.
    void setSwitch(const Provider<EmotionalCompanionVisibilityController>& provider, bool on) {
        test::await(container.read(provider)->setEnabled(on));
    }

    std::shared_ptr<FakeDiaryAiService> ai;
    QDateTime clock = QDateTime(QDate(2026, 5, 3), QTime(21, 15));
};

TEST_F(EditorAiSectionTest, WithoutAShownAnalysisOffersToStartAndShowsTheHint) {
    struct Case {
        const char* label;
        std::optional<DiaryEntryAiAnalysis> analysis;
    };
    const Case cases[] = {
        {"none", std::nullopt},
        // Blank texts and no tags: nothing worth showing.
        {"blank",
         analysisWith(QStringLiteral("  "), {}, QStringLiteral(" "), QStringLiteral("\n"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Replaced before the section is made, because the section works on the draft it was
        // constructed with.
        draft = std::make_unique<EditorDraft>(storedEntry(c.analysis));
        auto* section = makeSection();
        EXPECT_EQ(analyzeButton(section)->label(), en.analyzeDiaryWithAi());
        EXPECT_TRUE(analyzeButton(section)->isPressable());
        // The body is open or collapsed according to the draft's showAiResult(). The hint is
        // checked with isVisible(), which also needs its parents shown, so a collapsed body is
        // opened first.
        if (!draft->showAiResult()) {
            EXPECT_TRUE(section->findChild<QWidget*>(QStringLiteral("editor-ai-body"))->isHidden());
            QTest::mouseClick(section->findChild<QWidget*>(QStringLiteral("editor-ai-toggle")),
                              Qt::LeftButton);
            EXPECT_TRUE(draft->showAiResult());
        }
        auto* hint = section->findChild<QLabel*>(QStringLiteral("editor-ai-hint"));
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->text(), en.diaryAiToolsHint());
        EXPECT_TRUE(blocks(section).isEmpty());
        EXPECT_TRUE(
            section->findChild<QWidget*>(QStringLiteral("editor-ai-analyzed-at"))->isHidden());
        // The next round replaces the draft, so the section that points to the old one has to go
        // first.
        delete section;
    }
}

TEST_F(EditorAiSectionTest, AnalysisIsStampedShownAndFollowsTheSwitches) {
    // The fake returns a companion text regardless of this switch, so a missing block below proves
    // that the section hides it and not that the text was absent.
    setSwitch(emotionalCompanionVisibilityControllerProvider, false);
    draft->setTitle(QStringLiteral("A walk"));
    // The four tags should end as two pills. "work" becomes "#work", "#Work" is dropped as the
    // same tag in another case, the blank one is dropped, and "life" becomes "#life".
    ai->answer = DiaryAiResult::succeeded(
        analysisWith(QStringLiteral("Walk\nA <b>long</b> walk."),
                     {QStringLiteral("work"), QStringLiteral("#Work"), QStringLiteral(" "),
                      QStringLiteral("life")},
                     QStringLiteral("Rest well."), QStringLiteral("Sleep early.")));
    auto* section = makeSection();
    QTest::mouseClick(analyzeButton(section), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return draft->shownAnalysis().has_value(); }));
    ASSERT_EQ(ai->calls.size(), 1u);
    EXPECT_EQ(ai->calls[0].entry.title, QStringLiteral("A walk"));
    EXPECT_FALSE(ai->calls[0].emotional);
    EXPECT_TRUE(ai->calls[0].suggestion);  // no value yet counts as on
    EXPECT_FALSE(ai->calls[0].chinese);

    EXPECT_EQ(draft->aiAnalysis()->analyzedAt, clock);
    EXPECT_TRUE(draft->showAiResult());
    EXPECT_FALSE(draft->isAnalyzingAi());
    EXPECT_EQ(toastText(), en.aiAnalysisReady());
    EXPECT_EQ(analyzeButton(section)->label(), en.reanalyzeDiaryWithAi());
    // The companion text stays in the draft, only the block is hidden.
    EXPECT_EQ(blocks(section), (QStringList{"overview", "suggestion", "tags"}));
    EXPECT_EQ(draft->aiAnalysis()->emotionalSupportText, QStringLiteral("Rest well."));
    EXPECT_EQ(pills(section), (QStringList{"#work", "#life"}));
    // Markup from the service is shown as written.
    bool overviewShown = false;
    for (auto* label : section->findChildren<QLabel*>(QStringLiteral("editor-ai-text"))) {
        if (label->text() == QStringLiteral("Walk\nA <b>long</b> walk.")) {
            overviewShown = true;
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        }
    }
    EXPECT_TRUE(overviewShown);

    // The block comes back from the text kept in the draft, with no new click on the analyse
    // button.
    setSwitch(emotionalCompanionVisibilityControllerProvider, true);
    EXPECT_EQ(blocks(section), (QStringList{"overview", "emotional", "suggestion", "tags"}));
    test::await(container.read(problemSuggestionVisibilityControllerProvider)->setEnabled(false));
    EXPECT_EQ(blocks(section), (QStringList{"overview", "emotional", "tags"}));

    // Collapsing keeps the analysis and hides the body.
    QTest::mouseClick(section->findChild<QWidget*>(QStringLiteral("editor-ai-title-block")),
                      Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(draft->showAiResult());
    EXPECT_TRUE(section->findChild<QWidget*>(QStringLiteral("editor-ai-body"))->isHidden());
    EXPECT_FALSE(section->findChild<QWidget*>(QStringLiteral("editor-ai-analyzed-at"))->isHidden());
}

TEST_F(EditorAiSectionTest, SuggestedTagPillsToggleTheDraftTagsIgnoringCase) {
    // The draft holds "#WORK" while the suggestion is "work", so matching must ignore both the
    // case and the leading hash.
    draft = std::make_unique<EditorDraft>(storedEntry(
        analysisWith(QStringLiteral("Day"), {QStringLiteral("work"), QStringLiteral("life")}),
        {QStringLiteral("#WORK"), QStringLiteral("#home")}));
    auto* section = makeSection();
    auto pill = [&](const char* tag) {
        // Names carry the tag with its hash, as in "editor-ai-tag-#work". The pill is looked up
        // afresh on each call, so no pointer is kept across a tag change that might rebuild the
        // pills.
        return section->findChild<Pill*>(QStringLiteral("editor-ai-tag-") + QLatin1String(tag));
    };
    ASSERT_NE(pill("#work"), nullptr);
    EXPECT_TRUE(pill("#work")->isSelected());
    EXPECT_FALSE(pill("#life")->isSelected());
    QTest::mouseClick(pill("#work"), Qt::LeftButton);
    // Clicking "#work" removes the tag stored as "#WORK", leaving "#home" alone.
    EXPECT_EQ(draft->tags(), QStringList{QStringLiteral("#home")});
    EXPECT_FALSE(pill("#work")->isSelected());
    QTest::mouseClick(pill("#life"), Qt::LeftButton);
    // A tag added by its pill goes after the existing ones and is stored with its hash.
    EXPECT_EQ(draft->tags(), (QStringList{QStringLiteral("#home"), QStringLiteral("#life")}));
    EXPECT_TRUE(pill("#life")->isSelected());

    // The overview keeps this analysis worth showing, while its only tag is blank, so the tags
    // block has to fall back to its label. The section is already on screen and must follow the
    // draft's change by itself.
    draft->setAiAnalysis(analysisWith(QStringLiteral("Day"), {QStringLiteral(" ")}));
    auto* none = section->findChild<QLabel*>(QStringLiteral("editor-ai-no-tags"));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), en.aiNoTagsSuggested());
    EXPECT_TRUE(pills(section).isEmpty());
}

TEST_F(EditorAiSectionTest, AFailedAnalysisKeepsThePreviousOneAndSaysWhy) {
    const auto previous = analysisWith(QStringLiteral("Before"), {QStringLiteral("old")});
    struct Case {
        DiaryAiResult answer;
        QString toast;
    };
    // A failure with a status code names it in the toast, as with 429; the same failure without a
    // code gets the general text.
    const Case cases[] = {
        {DiaryAiResult::failed(DiaryAiFailure::requestFailed, 429),
         QStringLiteral("Diary AI request failed (429).")},
        {DiaryAiResult::failed(DiaryAiFailure::requestFailed), en.diaryAiRequestFailed()},
        {DiaryAiResult::failed(DiaryAiFailure::apiKeyMissing), en.diaryAiApiKeyMissing()},
        {DiaryAiResult::failed(DiaryAiFailure::configurationInvalid), en.diaryAiConfigInvalid()},
        {DiaryAiResult::failed(DiaryAiFailure::insufficientInput), en.diaryAiInputRequired()},
        {DiaryAiResult::failed(DiaryAiFailure::invalidResponse), en.diaryAiInvalidResponse()},
    };
    // One draft and section serve all the cases, so each failure must leave the button usable for
    // the next click.
    draft = std::make_unique<EditorDraft>(storedEntry(previous));
    auto* section = makeSection();
    for (const Case& c : cases) {
        // Without this the wait below would end at once on the toast of the previous case, before
        // the new answer had arrived.
        clearToast();
        ai->answer = c.answer;
        QTest::mouseClick(analyzeButton(section), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return !toastText().isEmpty(); }));
        EXPECT_EQ(toastText(), c.toast);
        EXPECT_EQ(toastTone(), AppSnackBarTone::error);
        EXPECT_FALSE(draft->isAnalyzingAi());
        EXPECT_EQ(draft->aiAnalysis()->overviewText, QStringLiteral("Before"));
        EXPECT_TRUE(analyzeButton(section)->isPressable());
    }
}

TEST_F(EditorAiSectionTest, WhileAnalysingTheButtonWaitsAndALateAnswerIsDropped) {
    draft->setTitle(QStringLiteral("A walk"));
    ai->hold = true;
    ai->answer = DiaryAiResult::succeeded(analysisWith(QStringLiteral("Late"), {}));
    // The test deletes the section itself further down, and a QPointer turns null then instead of
    // dangling.
    QPointer<EditorAiSection> section = makeSection();
    QTest::mouseClick(analyzeButton(section), Qt::LeftButton);
    ASSERT_TRUE(draft->isAnalyzingAi());
    EXPECT_EQ(analyzeButton(section)->label(), en.analyzingDiaryWithAi());
    EXPECT_FALSE(analyzeButton(section)->isPressable());
    // The second click falls while the first request is held, and the count of calls must stay at
    // 1.
    QTest::mouseClick(analyzeButton(section), Qt::LeftButton);
    EXPECT_EQ(ai->calls.size(), 1u);

    // The section goes while its request is still waiting, but the draft lives on. When the gate
    // opens, the answer "Late" must not reach the draft, and the draft must not be left marked as
    // analysing.
    delete section.data();
    Q_EMIT ai->gate.opened();
    // Lets the event loop run briefly, so a late write to the draft would have happened before the
    // checks.
    QTest::qWait(10);
    EXPECT_FALSE(draft->aiAnalysis().has_value());
    EXPECT_FALSE(draft->isAnalyzingAi());
}

TEST_F(EditorAiSectionTest, TheAnalyseButtonWaitsForAnExport) {
    auto* section = makeSection();
    draft->setExporting(true);
    EXPECT_FALSE(analyzeButton(section)->isPressable());
    // Calls the method directly, past the button, to show that the export check holds there too
    // and not only in the button's state.
    section->analyzeWithAi();
    EXPECT_TRUE(ai->calls.empty());
    draft->setExporting(false);
    EXPECT_TRUE(analyzeButton(section)->isPressable());
}

TEST_F(EditorAiSectionTest, FollowsTheVisibilitySettingAndPlacesTheButtonByWidth) {
    // 460 is the smallest width that keeps the button beside the header; at 459 it moves away.
    // Widening to 700 brings it back, so the placement is worked out again on each resize.
    auto* section = makeSection(460);
    EXPECT_TRUE(section->isSectionShown());
    EXPECT_TRUE(section->isButtonBesideHeader());
    section->resize(459, 700);
    EXPECT_FALSE(section->isButtonBesideHeader());
    section->resize(700, 700);
    EXPECT_TRUE(section->isButtonBesideHeader());

    // The same section hides and returns as the setting changes, without being made again.
    test::await(container.read(diaryAiVisibilityControllerProvider)->setEnabled(false));
    EXPECT_FALSE(section->isSectionShown());
    EXPECT_TRUE(section->isHidden());
    test::await(container.read(diaryAiVisibilityControllerProvider)->setEnabled(true));
    EXPECT_TRUE(section->isVisible());
}

TEST_F(EditorAiSectionTest, PartsTakeTheNewLanguageWhenItChanges) {
    auto* section = makeSection();
    auto* card = new EditorAttachmentCard(draft.get(), context(), &window);
    auto* title = section->findChild<QLabel*>(QStringLiteral("editor-ai-title"));
    auto* import = card->findChild<ActionButton*>(QStringLiteral("editor-import-image"));
    EXPECT_EQ(title->text(), en.diaryAiToolsTitle());
    EXPECT_EQ(import->label(), en.importImage());

    // A LanguageChange event carries no locale, so the default has to be switched before the event
    // is sent.
    QLocale::setDefault(QLocale(QLocale::Chinese));
    const AppStrings zh{QLocale(QLocale::Chinese)};
    for (QWidget* part : {static_cast<QWidget*>(section), static_cast<QWidget*>(card)}) {
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers before it returns, so the new texts can be checked without waiting.
        QCoreApplication::sendEvent(part, &change);
    }
    EXPECT_EQ(title->text(), zh.diaryAiToolsTitle());
    EXPECT_EQ(analyzeButton(section)->label(), zh.analyzeDiaryWithAi());
    EXPECT_EQ(import->label(), zh.importImage());
    EXPECT_EQ(card->findChild<ActionButton*>(QStringLiteral("editor-recording"))->label(),
              zh.startRecording());
}

}  // namespace
}  // namespace velmora
