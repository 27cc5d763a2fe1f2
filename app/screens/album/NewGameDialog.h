// Choosing the difficulty, the kind of groups and the X option of a new
// puzzle, and generating it into a given live game in the background. Closes
// with true after a successful generation and false after Cancel or a failed
// or cancelled generation; dismissed by other means it reports none, and a
// generation still running goes on.
#pragma once

#include <QDialog>
#include <QFuture>

#include <array>
#include <optional>

#include "puzzle/PuzzleTypes.h"

class AppContext;
class PuzzleEngine;
class QCheckBox;
class QLabel;
class QPushButton;

class NewGameDialog : public QDialog {
    Q_OBJECT
public:
    NewGameDialog(AppContext& context, PuzzleEngine& engine, QWidget* parent = nullptr);

    // Opens the dialog over `host` (window-modal); the result is true, false,
    // or none when it was dismissed.
    static QFuture<std::optional<bool>> ask(QWidget* host, AppContext& context, PuzzleEngine& engine);

    SudokuDifficulty difficulty() const { return _difficulty; }
    SudokuMapType mapType() const { return _mapType; }
    SudokuAdjType adjType() const { return _adjType; }
    bool generating() const { return _generating; }
    // The closing result of a finished dialog: true/false, none when dismissed.
    std::optional<bool> outcome() const { return _outcome; }

    QPushButton* chip(SudokuDifficulty d) const { return _chips[static_cast<size_t>(code(d))]; }
    QPushButton* squareButton() const { return _square; }
    QPushButton* irregularButton() const { return _irregular; }
    QCheckBox* xBox() const { return _x; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* generateButton() const { return _generate; }

    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void startGame();
    void onCancel();
    void refresh();
    void closeWith(bool ok);

    AppContext& _context;
    PuzzleEngine& _engine;
    SudokuDifficulty _difficulty;
    SudokuMapType _mapType;
    SudokuAdjType _adjType;
    bool _generating = false;
    std::optional<bool> _outcome;
    QLabel* _title;
    QLabel* _difficultyHeading;
    QLabel* _groupsHeading;
    std::array<QPushButton*, 10> _chips{};
    QPushButton* _square;
    QPushButton* _irregular;
    QCheckBox* _x;
    QPushButton* _cancel;
    QPushButton* _generate;
    QWidget* _spinner;
};
