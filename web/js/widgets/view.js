import { Widget } from '../widget.js';

export class ViewWidget extends Widget {}
