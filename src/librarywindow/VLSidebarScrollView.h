#pragma once

#include <QWidget>

class VLSidebarFunctionView;
class VLSidebarOutlineView;

// The sidebar's outline above its function bar. The bar's top line follows whether the outline's rows are
// taller than the outline shows.
class VLSidebarScrollView : public QWidget
{
    Q_OBJECT

public:
    explicit VLSidebarScrollView(VLSidebarOutlineView *outline, QWidget *parent = nullptr);

    VLSidebarOutlineView *outline() const { return m_outline; }
    VLSidebarFunctionView *functionView() const { return m_functionView; }

private:
    void tile();

    VLSidebarOutlineView *m_outline;
    VLSidebarFunctionView *m_functionView;
};
