import { ActivityWidget } from './activity.js';
import { AlertWidget } from './alert.js';
import { ButtonWidget } from './button.js';
import { DrawerWidget } from './drawer.js';
import { FieldWidget } from './field.js';
import { ImageWidget } from './image.js';
import { LabelWidget } from './label.js';
import { LatexWidget } from './latex.js';
import { ModalWidget } from './modal.js';
import { ScrollWidget } from './scroll.js';
import { StackWidget } from './stack.js';
import { TableWidget } from './table.js';
import { TabsWidget } from './tabs.js';
import { ToolbarWidget } from './toolbar.js';
import { ViewWidget } from './view.js';
import { WindowWidget } from './window.js';

export const kinds = {
  window: WindowWidget,
  view: ViewWidget,
  stack: StackWidget,
  scroll: ScrollWidget,
  label: LabelWidget,
  button: ButtonWidget,
  field: FieldWidget,
  image: ImageWidget,
  activity: ActivityWidget,
  latex: LatexWidget,
  table: TableWidget,
  toolbar: ToolbarWidget,
  drawer: DrawerWidget,
  tabs: TabsWidget,
  modal: ModalWidget,
  alert: AlertWidget,
};
