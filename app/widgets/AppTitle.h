// The app bar title of the home screen: the app's name with version and build,
// or without the build when that does not fit the bar.
#pragma once

#include <QLabel>

#include <functional>

class AppLocalizations;

class AppTitle : public QLabel {
    Q_OBJECT
public:
    using Texts = std::function<const AppLocalizations&()>;
    explicit AppTitle(Texts texts, QWidget* parent = nullptr);

    // Rereads the texts (after a language change) and fits them.
    void refresh();
    bool showsShortForm() const { return _short; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Texts _texts;
    bool _short = false;
};
