import { create } from 'zustand';
import { traducir } from '../idioma';
import { invocar } from '../puente';

export interface AlmacenDeInterfaz {
  paletaAbierta: boolean;
  portapapelesAbierto: boolean;
  documentosAbiertos: boolean;
  menuCuentaAbierto: boolean;
  ajustesAbiertos: boolean;
  /** The kiosk layout of register mode is in force. */
  quiosco: boolean;
  fijarQuiosco(valor: boolean): void;
  abrirPaleta(valor: boolean): void;
  abrirPortapapeles(valor: boolean): void;
  abrirDocumentos(valor: boolean): void;
  abrirMenuCuenta(valor: boolean): void;
  abrirAjustes(valor: boolean): void;
  abrirCalculadora(valor: boolean): void;
}

export function crearAlmacenDeInterfaz() {
  return create<AlmacenDeInterfaz>()((set) => ({
    paletaAbierta: false,
    portapapelesAbierto: false,
    documentosAbiertos: false,
    menuCuentaAbierto: false,
    ajustesAbiertos: false,
    quiosco: false,
    fijarQuiosco: (quiosco) => set({ quiosco }),
    abrirPaleta: (paletaAbierta) => set({ paletaAbierta }),
    abrirPortapapeles: (portapapelesAbierto) => set({ portapapelesAbierto }),
    abrirDocumentos: (documentosAbiertos) => set({ documentosAbiertos }),
    abrirMenuCuenta: (menuCuentaAbierto) => set({ menuCuentaAbierto }),
    abrirAjustes: (ajustesAbiertos) => set({ ajustesAbiertos }),
    abrirCalculadora(valor) {
      if (!valor) return;
      invocar('mostrar_calculadora', { titulo: traducir('calculadora.titulo') }).catch(() => {});
    },
  }));
}

/**
 * An overlay covers the page: the product's web view, which lies above the page, must hide.
 * The clipboard panel is a side column and does not count.
 */
export function hayCapaAbierta(estado: AlmacenDeInterfaz): boolean {
  return (
    estado.paletaAbierta ||
    estado.menuCuentaAbierto ||
    estado.ajustesAbiertos ||
    estado.documentosAbiertos
  );
}

export const useInterfaz = crearAlmacenDeInterfaz();
