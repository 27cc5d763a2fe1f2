// The album's first page: the four variants with their cover game and game
// count, the import and settings buttons. After its first frame it starts the
// start-up run (once per set of stores) and reports failed steps in one message.
#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "puzzle/PuzzleTypes.h"
#include "widgets/AlbumRow.h"

class AppBar;
class AppContext;
class AppTitle;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class StartupRun;
class VariantRow;

class HomeScreen : public QWidget {
    Q_OBJECT
public:
    using Variant = std::pair<SudokuMapType, SudokuAdjType>;
    // (square, normal), (square, xSudoku), (irregular, normal), (irregular, xSudoku).
    static const std::array<Variant, 4>& variants();

    // `inAlbumPane`: shown in the split view's album pane, which has no settings button.
    HomeScreen(AppContext& context, bool inAlbumPane, QWidget* parent = nullptr);
    ~HomeScreen() override;

    std::optional<Variant> selectedVariant() const { return _selected; }
    bool storageNoteShown() const;
    VariantRow* row(int index) const { return _rows[static_cast<size_t>(index)]; }
    AppTitle* title() const { return _title; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    void refreshRows();
    void select(int index);
    void startUp();
    void report();

    AppContext& _context;
    AppBar* _bar;
    AppTitle* _title;
    QToolButton* _import;
    QWidget* _banner;
    QLabel* _bannerTitle;
    QLabel* _bannerBody;
    QPushButton* _bannerDismiss;
    QPushButton* _bannerAction;
    std::array<VariantRow*, 4> _rows{};
    std::optional<Variant> _selected;
    bool _firstFrameSeen = false;
    std::shared_ptr<StartupRun> _run;
};

// One variant row: cover, name, game count and a chevron.
class VariantRow : public AlbumRow {
    Q_OBJECT
public:
    static constexpr int kThumbSize = 56;
    explicit VariantRow(QWidget* parent = nullptr) : AlbumRow({kThumbSize, 8, 12, true}, parent) {}
};
