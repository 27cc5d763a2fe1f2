// The hint card: what is wrong, or which technique applies and what it
// yields, with dismiss and apply buttons and, for multi-beat walk-throughs,
// "Show me", a player that steps through the beats every 2600 ms and
// publishes the current beat on the live game for the grid to draw.
#pragma once

#include <QFrame>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "hints/Hint.h"
#include "hints/HintExplanation.h"

class AppLocalizations;
class AppSettings;
class LocalizationHolder;
class PuzzleEngine;
class QLabel;
class QScrollArea;
class QTimer;
class QVBoxLayout;

// The one-line summary of an elimination hint.
QString summarizeEliminations(const std::vector<HintStepPtr>& steps, const AppLocalizations& l10n);
// The digits the hint card considers possible in a cell: those no peer shows.
std::set<int> naturalCandidates(const PuzzleEngine& engine, int cell);
// The beat's text as rich text, the colour word set extra bold in its link colour.
QString beatRichText(const ExplanationStep& step);

class HintOverlay : public QFrame {
    Q_OBJECT
public:
    static constexpr int kBeatMs = 2600;

    HintOverlay(PuzzleEngine* engine, LocalizationHolder* localization, AppSettings* settings,
                QWidget* parent = nullptr);
    ~HintOverlay() override;

    // A different hint starts the card afresh; the same hint object changes nothing.
    void setHint(const HintPtr& hint, SudokuMapType mapType);
    const HintPtr& hint() const { return _hint; }

    std::function<void()> onDismiss;
    std::function<void()> onApply;

    // The walk-through, built on first need and kept until the language changes.
    const HintExplanation& explanation();
    std::optional<int> stepIndex() const { return _index; }
    bool playing() const { return _playing; }
    bool timerActive() const;

    void startShowMe();
    void next(bool automatic = false);
    void prev();
    void togglePlay();
    void stop();

    // The height the content wants at this width.
    int contentHeight(int width) const;

    // Texts of the shown body, for tests.
    QString titleText() const;
    QString subtitleText() const;
    QString proseText() const;
    QString applyText() const;
    bool showMeOffered() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuildBody();
    void buildNormal();
    void buildWalkThrough();
    void push();
    void arm();
    const AppLocalizations& texts() const;
    bool isMistake() const { return _hint && _hint->mistake; }

    QPointer<PuzzleEngine> _engine;
    QPointer<LocalizationHolder> _localization;
    QPointer<AppSettings> _settings;
    HintPtr _hint;
    SudokuMapType _mapType = SudokuMapType::square;
    HintExplanationPtr _explanation;
    std::shared_ptr<const AppLocalizations> _explainedWith;
    std::optional<int> _index;
    bool _playing = false;
    QTimer* _timer;
    QWidget* _body = nullptr;
    QVBoxLayout* _outer;
    // Shown texts, kept for tests.
    QString _title, _subtitle, _prose, _apply;
    bool _showMe = false;
    QLabel* _proseLabel = nullptr;
};
