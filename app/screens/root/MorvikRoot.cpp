/*
 * Builds the window's content and connects app-wide state to it: settings changes go to rebuild(),
 * and storage failures become messages. rebuild() applies the colour scheme, language and window
 * title, and also runs once at the end of construction. Back keys and incoming links both act on
 * the root stack; a link is checked first, then waits until the view is visible and the stack is
 * free to leave its page.
 */
#include "screens/root/MorvikRoot.h"

#include <QApplication>
#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "l10n/LocalizationHolder.h"
#include "screens/shell/Shells.h"
#include "services/AppContext.h"
#include "storage/AppSettings.h"
#include "theme/AppTheme.h"
#include "widgets/MessageHost.h"
#include "widgets/PageStack.h"
#include "services/FailureMessage.h"
#include "l10n/AppLocalizations.h"
#include "storage/AlbumSession.h"
#include "storage/SavedGameStore.h"

namespace {
constexpr int kThemeChangeMs = 200;
constexpr int kFrameMs = 16;
constexpr int kFailureMs = 5000;
constexpr int kPendingMs = 8000;
}  // namespace

MorvikRoot::MorvikRoot(AppContext& context, QWidget* parent)
    : QWidget(parent), _context(context), _stack(new PageStack), _host(new LayoutHost(context)) {
    setObjectName(QStringLiteral("morvikRoot"));
    _stack->push(_host, QStringLiteral("home"));
    // Registered before the overlay factory below runs, so the context already knows the stack by
    // then.
    context.setRootStack(_stack);
    QWidget* top = _stack;
    if (context.parts().bugReportOverlay) {
        // The overlay is optional: without a factory, or when it returns null, the stack itself
        // goes into the layout. Either way the layout gives the widget its parent, as the stack
        // was created without one.
        if (QWidget* overlay = context.parts().bugReportOverlay(_stack)) top = overlay;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(top);
    _messages = new MessageHost(this);
    connect(&context.settings(), &AppSettings::changed, this, &MorvikRoot::rebuild);
    // The setting stays changed for this run; the player learns it is not kept.
    connect(&context.settings(), &AppSettings::saveFailed, this, [this](const QString& error) {
        const AppLocalizations& t = _context.texts();
        _messages->show(t.settingsSaveFailed(storageFailureMessage(t, error)), kFailureMs, MessageHost::Style::error);
    });
    connect(&context.album(), &AlbumSession::writeBackFailed, this, [this](const QString& error) {
        const AppLocalizations& t = _context.texts();
        _messages->show(t.gameSaveFailed(storageFailureMessage(t, error)), kFailureMs, MessageHost::Style::error);
    });
    connect(&context.album(), &AlbumSession::openFailed, this, [this](const QString& error) {
        qWarning().noquote() << QStringLiteral("a game did not open: ") + error;
        _messages->show(_context.texts().gameCardDamaged(), kFailureMs, MessageHost::Style::error);
    });
    // Saves that fail are kept and retried by the store: the player hears
    // once that play is not being saved, and once that it is again.
    connect(&context.savedGameStore(), &SavedGameStore::savingFailed, this, [this](const QString& error) {
        const AppLocalizations& t = _context.texts();
        _messages->show(t.gameSavePending(storageFailureMessage(t, error)), kPendingMs, MessageHost::Style::error);
    });
    connect(&context.savedGameStore(), &SavedGameStore::savingResumed, this, [this] {
        _messages->show(_context.texts().gameSaveResumed(), kFailureMs, MessageHost::Style::info);
    });
    // Needed here because the changed signal only reports later changes; the settings already
    // loaded must be applied once.
    rebuild();
}

void MorvikRoot::rebuild() {
    AppSettings& settings = _context.settings();
    // Grabbed before the theme is selected, since afterwards the old look is gone. A null pixmap
    // means no fade: the view is hidden or animations are off.
    const QPixmap before = isVisible() && PageStack::animationsEnabled() ? grab() : QPixmap();
    if (AppTheme::select(name(settings.colorScheme()))) {
        // Every thumbnail is drawn again in the new colours.
        if (_context.parts().clearThumbnails) _context.parts().clearThumbnails();
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) AppTheme::applyTo(*app);
        if (!before.isNull()) {
            // The old look fades out over the new one.
            delete _fade;
            auto* fade = new QLabel(this);
            fade->setPixmap(before);
            fade->setGeometry(rect());
            // The label covers the whole view, so without this it would swallow clicks until the
            // fade ends.
            fade->setAttribute(Qt::WA_TransparentForMouseEvents);
            fade->show();
            fade->raise();
            _fade = fade;
            auto* animation = new QVariantAnimation(fade);
            animation->setDuration(kThemeChangeMs);
            animation->setStartValue(1.0);
            animation->setEndValue(0.0);
            auto* opacity = new QGraphicsOpacityEffect(fade);
            fade->setGraphicsEffect(opacity);
            connect(animation, &QVariantAnimation::valueChanged, opacity,
                    [opacity](const QVariant& v) { opacity->setOpacity(v.toReal()); });
            connect(animation, &QVariantAnimation::finished, fade, &QObject::deleteLater);
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    const std::optional<QString>& language = settings.language();
    _context.localization().setLanguage(language.value_or(QString()));
    window()->setWindowTitle(_context.texts().appTitle());
}

void MorvikRoot::keyPressEvent(QKeyEvent* event) {
    const bool backKey = event->key() == Qt::Key_Escape ||
                         (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier);
    // back() is called only for a back key, and when it returns false the event goes on to the
    // base class.
    if (backKey && _stack->back()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Text is checked before visibility, so a rejected link is answered at once and is never retried.
void MorvikRoot::handleIncomingLink(const QString& text, int retries) {
    const AppParts& parts = _context.parts();
    if (text.trimmed().isEmpty()) return;
    if (!parts.acceptsImportText || !parts.importScreen) {
        qDebug().noquote() << QStringLiteral("incoming link ignored: this build has no import screen");
        return;
    }
    if (!parts.acceptsImportText(text)) {
        // Said, not dropped: the player clicked something and expects an answer.
        const AppLocalizations& t = _context.texts();
        // The prefix only picks the explanation: rejected text starting with "MORVIK:" is called
        // damaged, and anything else is called not a puzzle.
        const bool ours = text.trimmed().startsWith(QStringLiteral("morvik:"), Qt::CaseInsensitive);
        _messages->show(t.linkInvalid(ours ? t.linkDamaged() : t.linkNotPuzzle()), kFailureMs, MessageHost::Style::error);
        return;
    }
    if (_stack && isVisible()) {
        // Work in the editor is not thrown away without asking.
        QPointer<MorvikRoot> self(this);
        // The callback may run after this method has returned, so it owns a copy of the text and
        // checks that the view still exists. Popping to the first page puts the import screen
        // directly above home.
        _stack->whenFreeToLeave([self, text] {
            if (!self || !self->_stack) return;
            self->_stack->popToFirst();
            if (QWidget* screen = self->_context.parts().importScreen(text))
                self->_stack->push(screen, QStringLiteral("import"));
        });
        return;
    }
    // With the default of 120 tries at 16 ms each, a link waits about two seconds for the view to
    // become visible and is then dropped.
    if (retries <= 0) return;
    QPointer<MorvikRoot> self(this);
    QTimer::singleShot(kFrameMs, this, [self, text, retries] {
        if (self) self->handleIncomingLink(text, retries - 1);
    });
}
