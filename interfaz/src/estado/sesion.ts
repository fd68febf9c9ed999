// PLACEHOLDER (sign-in, lock and session screens): the session store's fields as the frame reads
// them. Its actions are filled in by the sign-in screens; until then they leave the state alone,
// so the home route keeps its start-up spinner.
import { create } from 'zustand';
import type { Persona } from '../registros';

export type { Persona } from '../registros';

export type EstadoDeSesion = 'arrancando' | 'fuera' | 'entrando' | 'dentro' | 'bloqueada';

export interface AlmacenDeSesion {
  estado: EstadoDeSesion;
  persona: Persona | null;
  error: string | null;
  detalle: string | null;
  recuperar(): Promise<void>;
  entrar(otraCuenta?: boolean): Promise<void>;
  reautenticar(): Promise<'ok' | 'otra' | 'cancelado' | 'error'>;
  cancelar(): Promise<void>;
  desbloquear(): Promise<void>;
  salir(): Promise<void>;
}

export const useSesion = create<AlmacenDeSesion>()(() => ({
  estado: 'arrancando',
  persona: null,
  error: null,
  detalle: null,
  async recuperar() {},
  async entrar() {},
  async reautenticar() {
    return 'error';
  },
  async cancelar() {},
  async desbloquear() {},
  async salir() {},
}));
