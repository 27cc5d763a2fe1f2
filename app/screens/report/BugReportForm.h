// The full-window report form: recipient and subject, the description, the
// screenshot, and the diagnostics that go with it when the box is ticked.
#pragma once

#include <QWidget>

#include <functional>

#include "screens/report/BugReport.h"

class AppContext;
class MessageHost;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;

class BugReportForm : public QWidget {
    Q_OBJECT
public:
    // Takes the report data by value, so a caller can move the captured images in instead of
    // copying them. In the overlay, onClose leads back to closeReport, which hides this form and
    // deletes it later.
    BugReportForm(AppContext& context, bugreport::ReportData data, std::function<void()> onClose,
                  QWidget* parent = nullptr);

    // Starts out empty; the overlay sets it, along with the timeout, after construction and before
    // the form is shown.
    void setEndpoint(const QString& endpoint) { _endpoint = endpoint; }
    void setTimeoutMs(int ms) { _timeoutMs = ms; }

    QPlainTextEdit* bodyField() const { return _body; }
    QCheckBox* diagnosticsBox() const { return _includeDiagnostics; }
    QLabel* diagnosticsText() const { return _diagnostics; }
    QToolButton* sendButton() const { return _send; }
    QToolButton* cancelButton() const { return _cancel; }
    QLabel* screenshotView() const { return _screenshot; }
    MessageHost* messages() const { return _messages; }
    bool sending() const { return _sending; }
    // Whether the "To" and "Subject" labels stand beside their values.
    bool labelsBeside() const { return _labelsBeside; }

    void send();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fail(const QString& message);
    void refresh();

    // Held by reference, so the context must outlive the form.
    AppContext& _context;
    bugreport::ReportData _data;
    std::function<void()> _onClose;
    QString _endpoint;
    int _timeoutMs = bugreport::kTimeoutMs;
    bool _sending = false;
    bool _labelsBeside = true;

    // None of the pointers from here down has a default value, so the constructor must set each
    // one before an accessor hands it out.
    bugreport::ReportSender* _sender;
    QLabel* _title;
    QToolButton* _cancel;
    QToolButton* _send;
    QProgressBar* _spinner;
    QPlainTextEdit* _body;
    QLabel* _screenshot;
    QCheckBox* _includeDiagnostics;
    QLabel* _diagnostics;
    MessageHost* _messages;
};
