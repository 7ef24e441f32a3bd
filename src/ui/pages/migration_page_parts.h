#pragma once

#include <QWidget>

class QLabel;
class QTimer;
class QVBoxLayout;

namespace velmora {

class ContextTooltip;

// A card of the migration page: a heading with an optional help button beside
// it, then the card's own content in column().
class MigrationCard : public QWidget {
    Q_OBJECT
public:
    explicit MigrationCard(QWidget* parent = nullptr);

    QLabel* heading() const { return m_heading; }
    ContextTooltip* help() const { return m_help; }
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
    QLabel* m_heading;
    ContextTooltip* m_help;
    QVBoxLayout* m_column;
};

// What a running export or import is doing: the step's name, "n / total"
// files when the step copies files, and a bar (sweeping while the step has no
// count).
class MigrationProgressView : public QWidget {
    Q_OBJECT
public:
    explicit MigrationProgressView(QWidget* parent = nullptr);

    // total 0: a step without a file count.
    void setProgress(const QString& phase, int done, int total);

    QString phaseText() const;
    // "n / total", or empty for a step without a count.
    QString countText() const;
    // 0..1, or negative while sweeping.
    qreal fraction() const { return m_total > 0 ? qreal(m_done) / m_total : -1; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void restyle();
    void refreshSweep();
    QLabel* m_phase;
    QLabel* m_count;
    QTimer* m_sweep;
    int m_done = 0;
    int m_total = 0;
    int m_sweepStep = 0;
};

}  // namespace velmora
