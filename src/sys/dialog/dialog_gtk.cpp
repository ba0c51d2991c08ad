// The GTK 3 view of a dialog: one plain window (so Escape does nothing, as in
// the game's dialog), controls placed at their template positions, and every
// user action handed to the model.
#include "sys/dialog/dialog_local.h"

#include <clocale>
#include <gtk/gtk.h>

// Dialog units of an 8-point dialog font at 96 dpi: a quarter of the average
// character width across, an eighth of its height down.
#define _SYSDLG_PX_X(u) ((u)*3 / 2)
#define _SYSDLG_PX_Y(u) ((u)*13 / 8)

struct _SysDlgView
{
    SysDialog* dlg;
    SysDialogDriver driver;
    GtkWidget* window;
    bool syncing;    // set while the view copies the model, so no user action is reported
    guint quitWatch; // the timer that looks for a quit signal, 0 once it is gone
};

struct _SysDlgWidget
{
    _SysDlgView* view;
    int id;
};

static int _SysDlgToolkitUp()
{
    static int state = -1;
    if (state < 0)
    {
        // The toolkit would switch to the user's locale, and "0.5" would then
        // read as 0 wherever numbers are scanned; keep the "C" locale.
        gtk_disable_setlocale();
        state = gtk_init_check(nullptr, nullptr) ? 1 : 0;
        setlocale(LC_NUMERIC, "C");
    }
    return state;
}

static void _SysDlgCheckEnd(_SysDlgView* v)
{
    if (v->dlg->ended) gtk_main_quit();
}

static void _SysDlgOnToggled(GtkToggleButton* button, gpointer p)
{
    _SysDlgWidget* w = (_SysDlgWidget*)p;
    if (w->view->syncing || w->view->dlg->ended) return;
    if ((int)gtk_toggle_button_get_active(button) != SysDlgGetCheck(w->view->dlg, w->id))
        SysDlgUserClick(w->view->dlg, w->id);
    _SysDlgCheckEnd(w->view);
}

static void _SysDlgOnClicked(GtkButton*, gpointer p)
{
    _SysDlgWidget* w = (_SysDlgWidget*)p;
    if (w->view->dlg->ended) return;
    SysDlgUserClick(w->view->dlg, w->id);
    _SysDlgCheckEnd(w->view);
}

static void _SysDlgOnSelection(GtkTreeSelection* selection, gpointer p)
{
    _SysDlgWidget* w = (_SysDlgWidget*)p;
    if (w->view->syncing || w->view->dlg->ended) return;
    GtkTreeModel* model;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(selection, &model, &iter)) return;
    GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
    int index = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    SysDlgUserSelect(w->view->dlg, w->id, index);
    _SysDlgCheckEnd(w->view);
}

static gboolean _SysDlgOnDelete(GtkWidget*, GdkEvent*, gpointer p)
{
    _SysDlgView* v = (_SysDlgView*)p;
    SysDlgUserClose(v->dlg);
    _SysDlgCheckEnd(v);
    return TRUE; // the window goes when the dialog ends, not before
}

static gboolean _SysDlgRunDriver(gpointer p)
{
    _SysDlgView* v = (_SysDlgView*)p;
    if (v->driver) v->driver(v->dlg);
    _SysDlgCheckEnd(v);
    return G_SOURCE_REMOVE;
}

// The toolkit's loop does not run the game's pump, so it looks for a quit
// signal itself, a few times a second.
#define _SYSDLG_QUIT_POLL_MS 50

static gboolean _SysDlgWatchQuit(gpointer p)
{
    _SysDlgView* v = (_SysDlgView*)p;
    if (!v->dlg->ended && !SysQuitSignalPending()) return G_SOURCE_CONTINUE;
    v->quitWatch = 0;
    if (v->dlg->ended) return G_SOURCE_REMOVE; // ended otherwise: the loop is already told
    _SysDlgQuit(v->dlg);
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

static GtkWidget* _SysDlgListWidget(_SysDlgView* v, const _SysDlgControlState& c, _SysDlgWidget* w)
{
    GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
    for (const _SysDlgItem& item : c.items)
    {
        GtkTreeIter iter;
        gtk_list_store_append(store, &iter);
        gtk_list_store_set(store, &iter, 0, item.text.c_str(), -1);
    }
    GtkWidget* tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    g_object_unref(store);
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(tree), FALSE);
    gtk_tree_view_append_column(GTK_TREE_VIEW(tree),
                                gtk_tree_view_column_new_with_attributes(
                                    "", gtk_cell_renderer_text_new(), "text", 0, nullptr));
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(tree));
    gtk_tree_selection_set_mode(selection, GTK_SELECTION_SINGLE);
    if (c.selected >= 0)
    {
        GtkTreePath* path = gtk_tree_path_new_from_indices(c.selected, -1);
        gtk_tree_selection_select_path(selection, path);
        gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(tree), path, nullptr, FALSE, 0, 0);
        gtk_tree_path_free(path);
    }
    g_signal_connect(selection, "changed", G_CALLBACK(_SysDlgOnSelection), w);
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER,
                                   GTK_POLICY_ALWAYS);
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scroll), FALSE); // always shown
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(scroll), tree);
    (void)v;
    return scroll;
}

// Small controls as the template sizes them: the toolkit's default padding
// would not fit a 14-unit button.
static const char* _SysDlgStyle = "* { font-family: Sans; font-size: 8pt; }"
                                  "button { padding: 0 4px; min-height: 0; }"
                                  "checkbutton { padding: 0; min-height: 0; }"
                                  "treeview { padding: 0 2px; }";

int _SysDialogRunView(SysDialog* dlg, SysDialogDriver driver)
{
    if (!_SysDlgToolkitUp()) return 0;
    const SysDlgTemplate* tpl = dlg->tpl;
    _SysDlgView view{dlg, driver, nullptr, true, 0};
    dlg->view = &view;

    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, _SysDlgStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    view.window = window;
    gtk_window_set_title(GTK_WINDOW(window), tpl->caption);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_window_set_default_size(GTK_WINDOW(window), _SYSDLG_PX_X(tpl->width),
                                _SYSDLG_PX_Y(tpl->height));
    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, _SYSDLG_PX_X(tpl->width), _SYSDLG_PX_Y(tpl->height));
    gtk_container_add(GTK_CONTAINER(window), fixed);
    g_signal_connect(window, "delete-event", G_CALLBACK(_SysDlgOnDelete), &view);

    std::vector<_SysDlgWidget> hooks(dlg->controls.size());
    GtkWidget* defaultButton = nullptr;
    for (size_t i = 0; i < dlg->controls.size(); ++i)
    {
        const _SysDlgControlState& c = dlg->controls[i];
        const SysDlgControl* ctl = c.control;
        hooks[i] = {&view, ctl->id};
        GtkWidget* w = nullptr;
        switch (ctl->kind)
        {
            case SYSCTL_CHECKBOX:
                w = gtk_check_button_new_with_label(ctl->text);
                gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), c.checked);
                g_signal_connect(w, "toggled", G_CALLBACK(_SysDlgOnToggled), &hooks[i]);
                break;
            case SYSCTL_LISTBOX: w = _SysDlgListWidget(&view, c, &hooks[i]); break;
            case SYSCTL_BUTTON:
            case SYSCTL_DEFBUTTON:
                w = gtk_button_new_with_label(ctl->text);
                g_signal_connect(w, "clicked", G_CALLBACK(_SysDlgOnClicked), &hooks[i]);
                if (ctl->kind == SYSCTL_DEFBUTTON && !defaultButton) defaultButton = w;
                break;
            case SYSCTL_STATIC:
                w = gtk_label_new(ctl->text);
                gtk_label_set_xalign(GTK_LABEL(w), 0.0f);
                gtk_label_set_yalign(GTK_LABEL(w), 0.0f);
                break;
        }
        if (!w) continue;
        gtk_widget_set_size_request(w, _SYSDLG_PX_X(ctl->w), _SYSDLG_PX_Y(ctl->h));
        gtk_fixed_put(GTK_FIXED(fixed), w, _SYSDLG_PX_X(ctl->x), _SYSDLG_PX_Y(ctl->y));
    }
    if (defaultButton)
    {
        gtk_widget_set_can_default(defaultButton, TRUE);
        gtk_window_set_default(GTK_WINDOW(window), defaultButton);
    }
    gtk_widget_show_all(window);
    view.syncing = false;
    if (driver) g_idle_add(_SysDlgRunDriver, &view);
    view.quitWatch = g_timeout_add(_SYSDLG_QUIT_POLL_MS, _SysDlgWatchQuit, &view);
    if (!dlg->ended) gtk_main();
    if (view.quitWatch) g_source_remove(view.quitWatch);

    // Gone from the screen before the game's own window opens.
    gtk_widget_destroy(window);
    gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css));
    g_object_unref(css);
    while (gtk_events_pending()) gtk_main_iteration();
    dlg->view = nullptr;
    return 1;
}
